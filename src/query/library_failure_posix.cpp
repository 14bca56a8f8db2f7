// The library's texts here are the ones games have always read.
#include <system_error>

#include "query/library_failure.hpp"
#include "query/library_text.hpp"

namespace fetchling::query {

LibraryFailure ReadLibraryFailure(const web::http::http_exception& error, bool) {
  return {ExceptionText(error), error.error_code() == std::errc::timed_out};
}

}  // namespace fetchling::query
