// The queries of one object that have started and not yet been handed to the game. Changed on the
// host's thread, and by worker threads only under the object's lock once it is being destroyed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // Whether a query in the list has this name, in any case; at once however many there are, since
  // a game may start thousands of named queries in one frame and each start asks.
  bool HasName(std::u16string_view name) const;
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
  // How many queries in the list have each name, folded to lower case; unnamed ones are left out.
  std::unordered_map<std::u16string, std::size_t> names_;
};

}  // namespace fetchling::query
