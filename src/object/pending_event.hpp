// One event waiting in a RunObject's queue for the host's thread.
#pragma once

#include <memory>
#include <string>

namespace fetchling::query {
class QueryRecord;
}

namespace fetchling::object {

struct PendingEvent {
  std::u16string errorText;    // empty in a completion event
  std::u16string errorAction;  // empty in a completion event
  // The name of the query an error belongs to; empty when it belongs to none.
  std::u16string errorQueryName;
  // The query that ended, or null in an error event.
  std::shared_ptr<query::QueryRecord> completedQuery;
};

}  // namespace fetchling::object
