// Cancelling running queries: by name for the game, all of them for the object's destruction.
#include "query/query_engine.hpp"

namespace fetchling::query {
namespace {

void CancelOne(QueryRecord& query, bool deleteIncomplete) {
  query.deleteIncompleteDownload = deleteIncomplete;
  query.cancelSource.cancel();
}

}  // namespace

void QueryEngine::Cancel(std::u16string_view prefix, bool deleteIncomplete) {
  // Outside destruction the end of a query only queues an event, so the list holds still.
  running.ForEachNamed(prefix, [&](QueryRecord& query) {
    // An ended query cannot be cancelled, and a second cancel changes nothing, not even the mark.
    if (query.finished || query.failed || query.cancelToken.is_canceled()) return;
    CancelOne(query, deleteIncomplete);
  });
}

void QueryEngine::CancelAll(bool deleteIncomplete) {
  // A copy: while destroying, a cancel may end a query at once and take it out of the list.
  for (const std::shared_ptr<QueryRecord>& query : running.Snapshot()) {
    if (!query->finished) CancelOne(*query, deleteIncomplete);
  }
}

}  // namespace fetchling::query
