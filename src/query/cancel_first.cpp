#include "query/cancel_first.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>

#include "query/inline_step.hpp"

namespace fetchling::query {
namespace {

// The outcome that comes first, and a flag that lets exactly one of the two set it: pplx's event
// is not safe against a set and a set_exception racing on two threads (the loser's exception is
// dropped unobserved, which ends the process).
struct FirstOutcome {
  pplx::task_completion_event<web::http::http_response> event;
  std::atomic<bool> taken{false};
};

}  // namespace

pplx::task<web::http::http_response> CancelFirst(pplx::task<web::http::http_response> library,
                                                 const pplx::cancellation_token& token,
                                                 std::function<bool()> answered) {
  const auto first = std::make_shared<FirstOutcome>();
  // On the thread that ends the library's task, which is one of the pool's.
  ThenInline(library, [first](pplx::task<web::http::http_response> ended) {
    // Read in any case, so that a failure that comes second still counts as seen.
    std::optional<web::http::http_response> response;
    std::exception_ptr failure;
    try {
      response = ended.get();
    } catch (...) {
      failure = std::current_exception();
    }
    if (first->taken.exchange(true)) return;
    if (failure) {
      first->event.set_exception(failure);
    } else {
      first->event.set(*response);
    }
  });
  if (token.is_cancelable()) {
    // The failure the library gives for a cancelled request, so that it reads the same.
    // The cancel is decided at once; what follows it runs on a pool thread, as the rest of the
    // chain does, not inside the game's action that cancelled.
    token.register_callback([first, answered = std::move(answered)] {
      if (answered && answered()) return;
      if (first->taken.exchange(true)) return;
      pplx::create_task([first] {
        first->event.set_exception(std::make_exception_ptr(web::http::http_exception(
            static_cast<int>(std::errc::operation_canceled), std::generic_category())));
      });
    });
  }
  return pplx::create_task(first->event);
}

}  // namespace fetchling::query
