// cpprestsdk client helpers for the loopback server's own tests. They take and give UTF-8 text;
// the library's own text type (UTF-16 on Windows) stays inside them.
#pragma once

#include <cpprest/http_client.h>

#include <chrono>
#include <string>
#include <vector>

#include "query/header_wait.hpp"
#include "server/client_traits.hpp"

namespace fetchling::testing {

inline utility::string_t LibraryText(const std::string& text) {
  return utility::conversions::to_string_t(text);
}

inline web::http::client::http_client MakeClient(
    const std::string& base, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  web::http::client::http_client_config config;
  config.set_timeout(timeout);
  // As the plug-in's clients: WinHTTP under Wine would wait for headers without end.
  fetchling::query::BoundHeaderWait(config);
  return web::http::client::http_client(LibraryText(base), config);
}

inline pplx::task<web::http::http_response> Get(web::http::client::http_client client,
                                                const std::string& path) {
  return client.request(web::http::methods::GET, LibraryText(path));
}

inline std::string BodyOf(web::http::http_response response) {
  const std::vector<unsigned char> bytes = response.extract_vector().get();
  return std::string(bytes.begin(), bytes.end());
}

// How `body` ended, `announced` bytes being the whole.
inline BodyEnd EndOf(pplx::task<std::vector<unsigned char>> body, std::size_t announced) {
  try {
    return body.get().size() == announced ? BodyEnd::kWhole : BodyEnd::kShort;
  } catch (const web::http::http_exception&) {
    return BodyEnd::kError;
  }
}

inline std::string HeaderOf(const web::http::http_response& response, const std::string& name) {
  const auto found = response.headers().find(LibraryText(name));
  return found == response.headers().end() ? std::string("(absent)")
                                           : utility::conversions::to_utf8string(found->second);
}

}  // namespace fetchling::testing
