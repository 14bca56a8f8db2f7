// A cancel against the library's answer: which of the two the chain is given.
#include "query/cancel_first.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "query/inline_step.hpp"

namespace {

using web::http::http_response;

// A status of its own, told from any the library might make up.
constexpr web::http::status_code kAnswer = 202;

bool IsCancellation(pplx::task<http_response>& outcome) {
  try {
    outcome.get();
  } catch (const web::http::http_exception& error) {
    return error.error_code().value() == static_cast<int>(std::errc::operation_canceled);
  }
  return false;
}

constexpr std::chrono::seconds kGenerous{20};

// Tells the thread that ends `outcome`, on which a step chained to it now runs.
class EndingThread {
 public:
  explicit EndingThread(const pplx::task<http_response>& outcome) {
    auto ended = std::make_shared<std::promise<std::thread::id>>();
    thread_ = ended->get_future();
    fetchling::query::ThenInline(outcome, [ended](pplx::task<http_response>) {
      ended->set_value(std::this_thread::get_id());
    });
  }
  // Nothing when it has not ended in time.
  std::optional<std::thread::id> Wait() {
    if (thread_.wait_for(kGenerous) != std::future_status::ready) return std::nullopt;
    return thread_.get();
  }

 private:
  std::future<std::thread::id> thread_;
};

TEST(CancelFirst, ACancelWinsUnlessTheLibraryHadItsAnswerAlready) {
  const struct {
    const char* what;
    bool answered;
    bool cancelled;
  } cases[] = {
      {"the answer alone", false, false},
      {"a cancel while the library waits", false, true},
      {"a cancel once the library has its answer", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pplx::task_completion_event<http_response> library;
    pplx::cancellation_token_source source;
    const bool answered = c.answered;
    pplx::task<http_response> outcome = fetchling::query::CancelFirst(
        pplx::create_task(library), source.get_token(), [answered] { return answered; });
    const bool cancelWins = c.cancelled && !c.answered;
    // A step chained to the outcome runs on the thread that ends it: never the one that
    // cancelled, which is the game's, inside its action.
    EndingThread ending(outcome);
    if (c.cancelled) source.cancel();
    const std::optional<std::thread::id> endedOn =
        cancelWins ? ending.Wait() : std::optional<std::thread::id>();
    // Ends without waiting for the library when the cancel won; otherwise it waits for its answer.
    EXPECT_EQ(outcome.is_done(), cancelWins);
    if (cancelWins) {
      ASSERT_TRUE(endedOn.has_value()) << "the cancel did not end the wait";
      EXPECT_NE(*endedOn, std::this_thread::get_id());
    }
    // The library's answer is taken whenever it comes, even after the cancel won.
    library.set(http_response(kAnswer));
    if (c.cancelled && !c.answered) {
      EXPECT_TRUE(IsCancellation(outcome));
    } else {
      EXPECT_EQ(outcome.get().status_code(), kAnswer);
    }
  }
}

}  // namespace
