/*
 * Converts the library's stored headers to UTF-16 on every call, caching nothing: lookup by name
 * searches the header map, while the list and the joined text both read the message's header
 * lines.
 */
#include "query/response_headers.hpp"

#include "query/library_text.hpp"

namespace fetchling::query {

std::u16string ResponseHeader(const QueryResponse& response, std::u16string_view name) {
  const web::http::http_headers& headers = response.message.headers();
  // The library's headers compare names without regard to case.
  const auto found = headers.find(ToLibrary(name));
  // An empty result can also mean a header sent with an empty value.
  return found == headers.end() ? std::u16string() : FromLibrary(found->second);
}

std::vector<ResponseHeaderLine> ResponseHeaderLines(const QueryResponse& response) {
  std::vector<ResponseHeaderLine> lines;
  for (const auto& [name, value] : response.message.header_lines()) {
    lines.push_back({FromLibrary(name), FromLibrary(value)});
  }
  return lines;
}

std::u16string AllResponseHeaders(const QueryResponse& response) {
  std::u16string text;
  for (const ResponseHeaderLine& line : ResponseHeaderLines(response)) {
    // The last line ends in CR LF too; without header lines the text stays empty.
    text += line.name + u": " + line.value + u"\r\n";
  }
  return text;
}

}  // namespace fetchling::query
