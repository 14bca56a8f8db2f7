// The queries of one object that have started and not yet been handed to the game. Changed on the
// host's thread, and by worker threads only under the object's lock once it is being destroyed.
//
// A game may start ten thousand queries at once and read their progress every frame, so nothing
// here walks them all: a query is found by its record, a name by its folded form, the counts of a
// name prefix come from tallies kept for the prefixes the game reads, and the sums walk only the
// queries that can have progress. A query still in its client's line has none: nothing received,
// nothing sent of the body whose size it knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "query/prefix_tallies.hpp"
#include "query/query_record.hpp"

namespace fetchling::query {

// Which of a query's two transfers a progress reading is about.
enum class Transfer { Download, Upload };

// The progress of the queries whose name starts with a prefix.
struct PrefixProgress {
  std::size_t queries = 0;
  // Those that have not transferred their total yet.
  std::size_t unfinished = 0;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

class RunningQueries {
 public:
  using List = std::vector<std::shared_ptr<QueryRecord>>;

  // Where a query's first try tells that it has left its client's line; any thread.
  class Departures {
   public:
    void Left(std::weak_ptr<QueryRecord> query);

   private:
    friend class RunningQueries;
    std::mutex mutex_;
    std::vector<std::weak_ptr<QueryRecord>> left_;
  };

  // A query that waits in its client's line, whose body is `uploadTotal` bytes, until its
  // departure is told to Departures(); any other has its progress from the start.
  void AddWaiting(std::shared_ptr<QueryRecord> query, std::uint64_t uploadTotal);
  void Add(std::shared_ptr<QueryRecord> query);
  // Nothing happens when the query is not in the list.
  void Remove(const std::shared_ptr<QueryRecord>& query);
  bool Empty() const { return entries_.empty(); }
  // Whether a query in the list has this name, in any case.
  bool HasName(std::u16string_view name) const;
  // A copy, for loops whose steps may end a query and so change the list.
  List Snapshot() const;
  // Calls visit(QueryRecord&) for each query whose name starts with `prefix`, in any case.
  template <typename Visit>
  void ForEachNamed(std::u16string_view prefix, Visit visit) const {
    const std::u16string folded = Fold(prefix);
    for (const auto& [record, entry] : entries_) {
      if (std::u16string_view(entry.name).substr(0, folded.size()) == folded) visit(*entry.query);
    }
  }
  // Counts and sums over the queries whose name starts with `prefix`, in any case.
  PrefixProgress Progress(std::u16string_view prefix, Transfer transfer);

  const std::shared_ptr<Departures>& DepartureBoard() const { return departures_; }

 private:
  struct Entry {
    std::shared_ptr<QueryRecord> query;
    std::u16string name;  // folded
    bool waiting = false;
    std::uint64_t uploadTotal = 0;  // while waiting
  };
  static std::u16string Fold(std::u16string_view name);
  void Insert(std::shared_ptr<QueryRecord> query, bool waiting, std::uint64_t uploadTotal);
  // Moves the queries that have left their line since the last call among those with progress.
  void TakeDepartures();
  void StartProgress(Entry& entry);
  void StopProgress(const QueryRecord* record);
  PrefixTallies::Tally TallyOf(const Entry& entry) const;

  std::unordered_map<const QueryRecord*, Entry> entries_;
  // How many queries in the list have each name, folded to lower case; unnamed ones are left out.
  std::unordered_map<std::u16string, std::size_t> names_;
  // The queries that can have progress, and where each is in that list.
  std::vector<const Entry*> withProgress_;
  std::unordered_map<const QueryRecord*, std::size_t> progressPlace_;
  PrefixTallies tallies_;
  const std::shared_ptr<Departures> departures_ = std::make_shared<Departures>();
};

}  // namespace fetchling::query
