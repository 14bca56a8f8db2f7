#include "query/cancel_first.hpp"

#include <exception>
#include <system_error>

namespace fetchling::query {

pplx::task<web::http::http_response> CancelFirst(pplx::task<web::http::http_response> library,
                                                 const pplx::cancellation_token& token) {
  // Whichever sets it first wins; the other's outcome is dropped.
  const pplx::task_completion_event<web::http::http_response> first;
  library.then([first](pplx::task<web::http::http_response> ended) {
    try {
      first.set(ended.get());
    } catch (...) {
      first.set_exception(std::current_exception());
    }
  });
  if (token.is_cancelable()) {
    // The failure the library gives for a cancelled request, so that it reads the same.
    token.register_callback([first] {
      first.set_exception(std::make_exception_ptr(web::http::http_exception(
          static_cast<int>(std::errc::operation_canceled), std::generic_category())));
    });
  }
  return pplx::create_task(first);
}

}  // namespace fetchling::query
