// One cookie as the object keeps it, and the limits that bound what servers can make it keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fetchling::cookies {

struct Cookie {
  std::string name;
  std::string value;
  // Lower case, without a leading dot.
  std::string domain;
  // Sent to `domain` itself only, not to its subdomains.
  bool hostOnly = true;
  std::string path = "/";
  // Sent over https only.
  bool secure = false;
  bool httpOnly = false;
  // Seconds since 1970 (UTC); none for a session cookie, which lasts as long as the object.
  std::optional<std::int64_t> expires;
};

// A hostile server must not grow the object's memory without bound.
// Name and value together, as browsers bound them.
inline constexpr std::size_t kMaxNameAndValueBytes = 4096;
// A longer Domain or Path attribute is ignored.
inline constexpr std::size_t kMaxAttributeBytes = 1024;
inline constexpr std::size_t kMaxCookiesPerDomain = 50;
inline constexpr std::size_t kMaxCookies = 1000;
// The latest expiry kept, 9999-12-31 23:59:59 UTC: later is as good as for ever, and every expiry
// then fits the cookie file's field as it is written and read back.
inline constexpr std::int64_t kLatestExpiry = 253'402'300'799;

}  // namespace fetchling::cookies
