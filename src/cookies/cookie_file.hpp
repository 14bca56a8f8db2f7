// Cookies as text in the Netscape cookie-file format that curl reads and writes: one cookie a
// line, seven fields separated by tabs (domain, TRUE when subdomains are included, path, TRUE
// when secure only, expiry in seconds since 1970 or 0 for a session cookie, name, value); a
// domain prefixed "#HttpOnly_" marks an HttpOnly cookie; other lines starting with '#', and
// empty ones, are comments.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cookies/cookie.hpp"

namespace fetchling::cookies {

std::string WriteCookieFile(const std::vector<Cookie>& cookies);

struct CookieFileError {
  std::size_t line;  // from 1
  std::string reason;
};
// The cookies of a whole file, or why its first malformed line is not one.
std::variant<std::vector<Cookie>, CookieFileError> ReadCookieFile(std::string_view text);

}  // namespace fetchling::cookies
