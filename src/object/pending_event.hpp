// One event waiting in a RunObject's queue for the host's thread.
#pragma once

#include <string>

namespace fetchling::query {
class QueryRecord;
}

namespace fetchling::object {

struct PendingEvent {
  std::u16string errorText;    // empty in a completion event
  std::u16string errorAction;  // empty in a completion event
  // The query that ended, or null in an error event. The queue does not own it: the RunObject
  // takes it over when Handle hands the event to the host.
  query::QueryRecord* completedQuery = nullptr;
};

}  // namespace fetchling::object
