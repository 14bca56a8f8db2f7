// A cancel against the library's answer: which of the two the chain is given.
#include "query/cancel_first.hpp"

#include <gtest/gtest.h>

#include <system_error>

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
    if (c.cancelled) source.cancel();
    // Ends at once when the cancel won; otherwise it waits for the library's answer.
    EXPECT_EQ(outcome.is_done(), c.cancelled && !c.answered);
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
