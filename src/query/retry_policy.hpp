// When a query that the game asked to retry is sent again, and after how long: which failures and
// statuses are worth another try, which methods may be repeated, the backoff between tries and
// what a server's Retry-After asks for.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fetchling::query {

// What the game asked of the next query.
struct RetryPlan {
  std::int32_t retries = 0;  // tries after the first; 0: none
  std::chrono::milliseconds firstWait{0};
  // Also a method that a server may not expect twice (POST, PATCH, CONNECT, MERGE).
  bool anyMethod = false;
};

// The most retries a game may ask for, and the longest first wait.
inline constexpr std::int32_t kMostRetries = 100;
inline constexpr std::chrono::milliseconds kLongestBackoff{30000};
// The longest wait that a server's Retry-After may ask for; one that asks for more ends retrying,
// and the game gets the answer.
inline constexpr std::chrono::milliseconds kLongestRetryAfter{120000};

// GET, HEAD, OPTIONS, TRACE, PUT and DELETE, in any case: sending them twice does no more than
// sending them once.
bool IsSafeToRepeat(std::u16string_view method);

// 429 Too Many Requests, 502 Bad Gateway, 503 Service Unavailable, 504 Gateway Timeout.
bool IsRetryableStatus(std::uint16_t status);

// The wait before retry `retry` (1 for the first): `firstWait` doubled with each retry up to
// kLongestBackoff, then between its half and its whole, by `jitter` from 0 to 1, so that the games
// a server turned away together do not come back together.
std::chrono::milliseconds BackoffWait(std::int32_t retry, std::chrono::milliseconds firstWait,
                                      double jitter);

// What a Retry-After value asks for, as a wait from `now`: whole seconds, or an HTTP date (a date
// passed already is no wait). Nothing when it is neither.
std::optional<std::chrono::milliseconds> ReadRetryAfter(std::string_view value,
                                                        std::chrono::system_clock::time_point now);

}  // namespace fetchling::query
