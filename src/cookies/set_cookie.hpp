// A Set-Cookie header line read into its parts. The line comes from a server and is untrusted: a
// line that is not a cookie, or one too large to keep, gives nothing; an attribute that cannot be
// read is ignored, as browsers do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fetchling::cookies {

struct SetCookie {
  std::string name;
  std::string value;
  // As given, without a leading dot, in lower case; none when absent or empty.
  std::optional<std::string> domain;
  // None when absent or not starting with '/': the default path of the address then applies.
  std::optional<std::string> path;
  bool secure = false;
  bool httpOnly = false;
  // Seconds from now; 0 or less removes the cookie. Wins over `expires`.
  std::optional<std::int64_t> maxAge;
  // Seconds since 1970 (UTC).
  std::optional<std::int64_t> expires;
};

std::optional<SetCookie> ParseSetCookie(std::string_view line);

}  // namespace fetchling::cookies
