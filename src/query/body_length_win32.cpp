#include <cstdint>
#include <string_view>

#include "query/body_length.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::query {

bool BodyBrokeOff(const QueryRecord& query, const web::http::http_response& whole) {
  const web::http::http_headers& headers = whole.headers();
  const web::http::status_code status = whole.status_code();
  // Only a length that the body's bytes must reach: none for a HEAD request or a status without
  // a body, and none for a body that the library decoded.
  if (text::EqualsIgnoringAsciiCase(query.request.method, std::u16string_view(u"HEAD")) ||
      status < 200 || status == 204 || status == 304 ||
      !headers.has(web::http::header_names::content_length) ||
      headers.has(web::http::header_names::content_encoding)) {
    return false;
  }
  std::uint64_t arrived = query.response.bytes.size();
  if (query.request.isFileDownload) {
    const DownloadFileBuffer& file = *query.response.downloadFile;
    // A resumed download told that its part is whole already takes no body.
    if (file.IsResumable() && status == 416) return false;
    arrived = file.BytesTaken();
  }
  return arrived < headers.content_length();
}

}  // namespace fetchling::query
