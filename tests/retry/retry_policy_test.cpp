// Which methods are repeated, the backoff between tries, and what a Retry-After asks for.
#include "query/retry_policy.hpp"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using namespace fetchling::query;

// Lower-case "get" passes, so case does not matter. "GETS" fails, so the whole name is compared
// and not just its start, and an empty method counts as not repeatable.
TEST(RetryPolicy, OnlyMethodsSafeToRepeat) {
  for (const char16_t* method :
       {u"GET", u"get", u"HEAD", u"OPTIONS", u"TRACE", u"PUT", u"DELETE"}) {
    EXPECT_TRUE(IsSafeToRepeat(method));
  }
  for (const char16_t* method : {u"POST", u"PATCH", u"CONNECT", u"MERGE", u"GETS", u""}) {
    EXPECT_FALSE(IsSafeToRepeat(method));
  }
}

TEST(RetryPolicy, BackoffDoublesUpToItsCapWithJitterInItsUpperHalf) {
  // The wait is the first wait doubled for each retry after the first, capped at 30 s, and the
  // jitter picks a point in the upper half of that. Retry 4 from 1000 ms gives 8000, and jitter
  // 0.5 makes it 4000 + 0.5 * 4000 = 6000. Retry 6 would give 32000 and is cut to 30000.
  const struct {
    std::int32_t retry;
    milliseconds first;
    double jitter;
    milliseconds wait;
  } cases[] = {
      {1, milliseconds(1000), 1.0, milliseconds(1000)},
      {1, milliseconds(1000), 0.0, milliseconds(500)},
      {2, milliseconds(1000), 1.0, milliseconds(2000)},
      {4, milliseconds(1000), 0.5, milliseconds(6000)},
      // The cap, however many retries came before: no overflow either.
      {6, milliseconds(1000), 1.0, milliseconds(30000)},
      {100, milliseconds(30000), 0.0, milliseconds(15000)},
      {1, milliseconds(0), 1.0, milliseconds(0)},
      // A jitter out of its range is taken at its end.
      {1, milliseconds(1000), 7.0, milliseconds(1000)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BackoffWait(c.retry, c.first, c.jitter), c.wait)
        << "retry " << c.retry << ", jitter " << c.jitter;
  }
}

TEST(RetryPolicy, RetryAfterInSecondsOrAsAnHttpDate) {
  // Sun, 06 Nov 1994 08:49:37 GMT
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(784111777));
  // Dates are measured from the fixed `now`, so 08:49:40 is 3 s away, and a date already passed
  // gives 0 and not a negative wait. The date in 2096 is more seconds away than 32 bits with a
  // sign can hold. An empty optional means the value was not understood, which differs from a wait
  // of 0.
  const struct {
    const char* value;
    std::optional<milliseconds> wait;
  } cases[] = {
      {"0", milliseconds(0)},
      {"120", milliseconds(120000)},
      {" 5\t", milliseconds(5000)},
      {"Sun, 06 Nov 1994 08:49:40 GMT", milliseconds(3000)},
      {"Mon, 07 Nov 1994 08:49:37 GMT", milliseconds(86400000)},
      {"Sun, 06 Nov 1994 08:49:37 GMT", milliseconds(0)},
      {"Sat, 01 Jan 1994 00:00:00 GMT", milliseconds(0)},  // passed already
      {"Thu, 01 Mar 2096 00:00:00 GMT", milliseconds((3981398400LL - 784111777LL) * 1000)},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"1.5", std::nullopt},
      {"soon", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 32 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadRetryAfter(c.value, now), c.wait) << '"' << c.value << '"';
  }
}

}  // namespace
