// Cancelling running queries by name.
#include "object/run_object.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::object {

void RunObject::CancelQueries(const char16_t* prefix, std::int32_t deleteIncomplete) {
  for (QueryRecord* query : runningQueries) {
    if (!text::StartsWithIgnoringAsciiCase(query->queryName, prefix)) continue;
    // An ended query cannot be cancelled, and a second cancel changes nothing, not even the mark.
    if (query->finished || query->failed || query->cancelToken.is_canceled()) continue;
    query->deleteIncompleteDownload = deleteIncomplete != 0;
    query->cancelSource.cancel();
  }
}

}  // namespace fetchling::object
