// The library's texts here are the ones games have always read.
#include <algorithm>
#include <string_view>
#include <system_error>

#include "query/library_failure.hpp"
#include "query/library_text.hpp"

namespace fetchling::query {

namespace {

// The asio client's words for a connection that could not be made or that broke; its error codes
// are the socket's, the resolver's and the TLS layer's mixed, so the words tell them apart.
constexpr std::u16string_view kTransientTexts[] = {
    u"Error resolving address",
    u"Failed to resolve address",
    u"Failed to connect to any resolved endpoint",
    u"Failed to write request headers",
    u"Failed to write request body",
    u"Failed to read HTTP status line",
    u"Retrieving message chunk header",
    u"Failed to read chunked response part",
    u"Failed to read response body",
};

}  // namespace

LibraryFailure ReadLibraryFailure(const web::http::http_exception& error, bool) {
  LibraryFailure failure{ExceptionText(error), error.error_code() == std::errc::timed_out};
  failure.transient =
      failure.timedOut || std::find(std::begin(kTransientTexts), std::end(kTransientTexts),
                                    failure.text) != std::end(kTransientTexts);
  return failure;
}

}  // namespace fetchling::query
