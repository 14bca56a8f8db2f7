// Between two tries of a query the game asked to retry: whether the try that ended is followed by
// another and after how long, and what of it the record forgets before the next.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "query/query_record.hpp"

namespace fetchling::query {

// How a try ended, as far as another try could change it.
struct TryEnding {
  // The try got no whole answer (a failure is reported unless another try follows).
  bool failed = false;
  // Its failure may pass: no connection, a timeout, a connection that broke.
  bool transient = false;
};

// The wait before the next try; nothing when the query ends with this one: it was cancelled, has
// no tries left, its method is not one to repeat, or neither its failure nor its status (429,
// 502, 503, 504) passes with time. A Retry-After of the answer sets the wait, unless it asks for
// longer than kLongestRetryAfter, which ends the tries.
std::optional<std::chrono::milliseconds> NextTryWait(const QueryRecord& query, TryEnding ending);

// Makes the record ready to be sent again: its place on the wire goes to the next request in
// line; its download file is settled (a resumable download's part keeps what arrived, a file of
// its own is deleted); its response and progress start again, but for the bytes of the part,
// which the next try continues. The settled file stays in the record, so that a cancel during the
// wait deletes the part when asked.
void ForgetTry(QueryRecord& query);

// A failure's report once the query was sent more than once: "Failed to read response body
// (after 4 tries)"; the report as it is after a single try.
std::u16string WithTries(std::u16string report, std::int32_t tries);

}  // namespace fetchling::query
