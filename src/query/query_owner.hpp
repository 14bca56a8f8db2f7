// What the query layer needs from the object that runs its queries, and nothing more: the object
// implements it, and the queries never see the object itself.
#pragma once

#include <memory>
#include <string_view>

#include "query/query_record.hpp"

namespace fetchling::query {

class QueryOwner {
 public:
  // Queues an error event for the game; any thread. `queryName` names the query the error
  // belongs to, so that the game can tell which of its queries failed.
  virtual void ReportError(std::u16string_view text, std::u16string_view action,
                           std::u16string_view queryName) = 0;
  // An error that belongs to no query, such as a refused preparing action.
  void ReportError(std::u16string_view text, std::u16string_view action) {
    ReportError(text, action, {});
  }
  // Takes a query that has ended, once, on the worker thread that ended it.
  virtual void FinishQuery(std::shared_ptr<QueryRecord> query) = 0;
  // The same, for a query whose response the game is told of as an error: the error comes after
  // the query has become the last one, so that the game reads its status, headers and body then.
  virtual void FinishQueryThenReport(std::shared_ptr<QueryRecord> query, std::u16string_view text,
                                     std::u16string_view action) = 0;

 protected:
  QueryOwner() = default;
  ~QueryOwner() = default;
  QueryOwner(const QueryOwner&) = delete;
  QueryOwner& operator=(const QueryOwner&) = delete;
};

}  // namespace fetchling::query
