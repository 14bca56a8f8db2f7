// The cookies one object keeps between its queries: taken from responses' Set-Cookie lines and
// sent back in one Cookie header where they match, by the rules browsers follow. Shared by the
// object's thread and the HTTP library's threads, so every call takes the jar's lock. Times are
// seconds since 1970 (UTC), given by the caller.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cookies/cookie.hpp"
#include "cookies/cookie_rules.hpp"

namespace fetchling::cookies {

class CookieJar {
 public:
  // Takes the cookie of one Set-Cookie line received from `from`; a line that is not a cookie,
  // or one the address may not set, is ignored. A cookie that has expired removes its namesake.
  void Receive(const CookieAddress& from, std::string_view setCookieLine, std::int64_t now);
  // The Cookie header's value for a request to `to` ("a=1; b=2"), longest path first; empty
  // when no cookie matches.
  std::string CookieHeader(const CookieAddress& to, std::int64_t now);
  // The value of the first cookie named `name` that would be sent to `to`.
  std::optional<std::string> Value(const CookieAddress& to, std::string_view name,
                                   std::int64_t now);
  // Every cookie that has not expired, in the order they were first set.
  std::vector<Cookie> All(std::int64_t now);
  // Keeps `cookie` (from a cookie file), replacing its namesake; an expired one is dropped.
  void Put(Cookie cookie, std::int64_t now);
  void Clear();

 private:
  struct Kept {
    Cookie cookie;
    std::uint64_t order;  // of creation: earlier first among equal paths, evicted first
  };
  // The cookies that would go to `to`, in the order they are sent.
  std::vector<const Kept*> Matching(const CookieAddress& to, std::int64_t now);
  void Store(Cookie cookie, std::int64_t now);
  void DropExpired(std::int64_t now);
  // Evicts the oldest cookies of `domain`, then of all, beyond the limits.
  void Bound(const std::string& domain);

  std::mutex lock;
  std::vector<Kept> kept;
  std::uint64_t nextOrder = 0;
};

}  // namespace fetchling::cookies
