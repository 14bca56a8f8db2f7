// The queries of one object that have started and not yet been handed to the game. Changed on the
// host's thread, and by worker threads only under the object's lock once it is being destroyed.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "query/query_record.hpp"

namespace fetchling::query {

class RunningQueries {
 public:
  using List = std::vector<std::shared_ptr<QueryRecord>>;

  void Add(std::shared_ptr<QueryRecord> query);
  // Nothing happens when the query is not in the list.
  void Remove(const std::shared_ptr<QueryRecord>& query);
  bool Empty() const { return queries_.empty(); }
  // A copy, for loops whose steps may end a query and so change the list.
  List Snapshot() const { return queries_; }
  // Calls visit(QueryRecord&) for each query whose name starts with `prefix`, in any case.
  template <typename Visit>
  void ForEachNamed(std::u16string_view prefix, Visit visit) const {
    for (const std::shared_ptr<QueryRecord>& query : queries_) {
      if (NameStartsWith(*query, prefix)) visit(*query);
    }
  }

 private:
  static bool NameStartsWith(const QueryRecord& query, std::u16string_view prefix);

  List queries_;
};

}  // namespace fetchling::query
