/*
 * Converts between the library's strings and addresses and the UTF-8 that the jar works in.
 * Requests and responses go through the same address conversion and the same clock, so what one
 * response sets is matched on equal terms for a later request. The jar itself decides which
 * cookies apply.
 */
#include "query/cookie_passing.hpp"

#include <chrono>
#include <string>

#include "query/library_text.hpp"
#include "text/ascii_case.hpp"
#include "text/utf.hpp"

namespace fetchling::query {
namespace {

constexpr const utility::char_t* kCookie = _XPLATSTR("Cookie");

std::string Utf8Of(const utility::string_t& text) {
  return text::Utf16ToUtf8(FromLibrary(text));
}

}  // namespace

cookies::CookieAddress CookieAddressOf(const web::uri& address) {
  cookies::CookieAddress cookieAddress;
  cookieAddress.host = text::LowerAscii(Utf8Of(address.host()));
  const std::string path = Utf8Of(address.path());
  if (!path.empty()) cookieAddress.path = path;
  cookieAddress.https = text::LowerAscii(Utf8Of(address.scheme())) == "https";
  return cookieAddress;
}

std::int64_t CookieClock() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void AddCookies(web::http::http_request& request, cookies::CookieJar& jar, const web::uri& to) {
  std::string header = jar.CookieHeader(CookieAddressOf(to), CookieClock());
  if (header.empty()) return;
  web::http::http_headers& headers = request.headers();
  const auto own = headers.find(kCookie);
  // The library's add joins a repeated header with a comma, which does not separate cookies, so
  // the old header is read, then removed: "a=1" from the jar and "b=2" from the game become "a=1;
  // b=2".
  if (own != headers.end()) {
    header += "; " + Utf8Of(own->second);
    headers.remove(kCookie);
  }
  headers.add(kCookie, ToLibrary(text::Utf8ToUtf16(header)));
}

void TakeCookies(const web::http::http_response& response, cookies::CookieJar& jar,
                 const web::uri& from) {
  const cookies::CookieAddress address = CookieAddressOf(from);
  const std::int64_t now = CookieClock();
  // Line by line, since joined values could not be split again: an Expires date has a comma of its
  // own.
  for (const auto& [name, value] : response.header_lines()) {
    if (text::LowerAscii(Utf8Of(name)) == "set-cookie") jar.Receive(address, Utf8Of(value), now);
  }
}

}  // namespace fetchling::query
