// The waits between tries end on time, or at once on a cancel, and leave nothing behind.
#include "query/retry_timer.hpp"

#include <cpprest/http_msg.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using fetchling::query::RetryTimer;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Whether the task failed as a cancelled request does.
bool Cancelled(pplx::task<void>& task) {
  try {
    // get() rethrows what ended the task. A normal end gives false, and an exception of another
    // type passes through and fails the test.
    task.get();
    return false;
  } catch (const web::http::http_exception& error) {
    return error.error_code() == std::errc::operation_canceled;
  }
}

TEST(RetryTimer, WaitsEndInTheirOrder) {
  RetryTimer timer;
  const Clock::time_point start = Clock::now();
  // The longer wait starts first, so ending in the order of starting would fail the check on later
  // below.
  pplx::task<void> later = timer.Wait(milliseconds(200), pplx::cancellation_token::none());
  pplx::task<void> sooner = timer.Wait(milliseconds(20), pplx::cancellation_token::none());
  sooner.wait();
  EXPECT_FALSE(later.is_done());
  later.get();
  // start was taken before either wait began, so the full 200 ms must lie inside this span.
  EXPECT_GE(Clock::now() - start, milliseconds(200));
  EXPECT_EQ(timer.Waiting(), 0u);
}

TEST(RetryTimer, ACancelEndsTheWaitAtOnceAndLeavesNothing) {
  RetryTimer timer;
  pplx::cancellation_token_source source;
  pplx::task<void> wait = timer.Wait(std::chrono::minutes(10), source.get_token());
  EXPECT_EQ(timer.Waiting(), 1u);
  const Clock::time_point start = Clock::now();
  source.cancel();
  // get() blocks until the wait ends, so a cancel that did nothing would hold the test here for
  // ten minutes.
  EXPECT_TRUE(Cancelled(wait));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(timer.Waiting(), 0u);
  // Cancelled already: no wait at all.
  pplx::task<void> again = timer.Wait(std::chrono::minutes(10), source.get_token());
  EXPECT_TRUE(Cancelled(again));
  EXPECT_EQ(timer.Waiting(), 0u);
}

TEST(RetryTimer, ItsEndCancelsTheWaitsLeft) {
  pplx::task<void> wait;
  {
    RetryTimer timer;
    // The token's source is a temporary that is never cancelled, which leaves the timer's
    // destructor to end the wait.
    wait = timer.Wait(std::chrono::minutes(10), pplx::cancellation_token_source().get_token());
  }
  EXPECT_TRUE(Cancelled(wait));
}

}  // namespace
