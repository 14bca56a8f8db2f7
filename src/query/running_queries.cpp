#include "query/running_queries.hpp"

#include <utility>

#include "text/ascii_case.hpp"

namespace fetchling::query {

void RunningQueries::Departures::Left(std::weak_ptr<QueryRecord> query) {
  std::lock_guard<std::mutex> guard(mutex_);
  left_.push_back(std::move(query));
}

std::u16string RunningQueries::Fold(std::u16string_view name) {
  return text::LowerAscii(name);
}

void RunningQueries::AddWaiting(std::shared_ptr<QueryRecord> query, std::uint64_t uploadTotal) {
  Insert(std::move(query), true, uploadTotal);
}

void RunningQueries::Add(std::shared_ptr<QueryRecord> query) {
  Insert(std::move(query), false, 0);
}

void RunningQueries::Insert(std::shared_ptr<QueryRecord> query, bool waiting,
                            std::uint64_t uploadTotal) {
  TakeDepartures();
  const QueryRecord* record = query.get();
  Entry entry{std::move(query), Fold(record->request.name), waiting, waiting ? uploadTotal : 0};
  const auto [placed, added] = entries_.emplace(record, std::move(entry));
  if (!added) return;
  Entry& inserted = placed->second;
  if (!inserted.name.empty()) ++names_[inserted.name];
  tallies_.Add(inserted.name, TallyOf(inserted));
  if (!waiting) StartProgress(inserted);
}

void RunningQueries::Remove(const std::shared_ptr<QueryRecord>& query) {
  TakeDepartures();
  const auto found = entries_.find(query.get());
  if (found == entries_.end()) return;
  Entry& entry = found->second;
  tallies_.Subtract(entry.name, TallyOf(entry));
  if (!entry.waiting) StopProgress(query.get());
  if (!entry.name.empty()) {
    const auto named = names_.find(entry.name);
    if (named != names_.end() && --named->second == 0) names_.erase(named);
  }
  entries_.erase(found);
}

bool RunningQueries::HasName(std::u16string_view name) const {
  return names_.count(Fold(name)) != 0;
}

RunningQueries::List RunningQueries::Snapshot() const {
  List queries;
  queries.reserve(entries_.size());
  for (const auto& [record, entry] : entries_) queries.push_back(entry.query);
  return queries;
}

PrefixProgress RunningQueries::Progress(std::u16string_view prefix, Transfer transfer) {
  TakeDepartures();
  const std::u16string folded = Fold(prefix);
  const PrefixTallies::Tally& tally = tallies_.Of(folded, [this](std::u16string_view under) {
    PrefixTallies::Tally all;
    for (const auto& [record, entry] : entries_) {
      if (PrefixTallies::Under(entry.name, under)) all += TallyOf(entry);
    }
    return all;
  });
  PrefixProgress progress;
  progress.queries = tally.queries;
  if (transfer == Transfer::Upload) {
    // A waiting query's body is yet to be sent, whole.
    progress.unfinished = tally.waitingUploads;
    progress.total = tally.waitingUploadBytes;
  }
  for (const Entry* entry : withProgress_) {
    if (!PrefixTallies::Under(entry->name, folded)) continue;
    const QueryProgress& counters = entry->query->progress;
    const std::uint64_t done =
        transfer == Transfer::Upload ? counters.bytesUploaded : counters.bytesDownloaded;
    const std::uint64_t total =
        transfer == Transfer::Upload ? counters.uploadTotal : counters.downloadTotal;
    if (done < total) ++progress.unfinished;
    progress.done += done;
    progress.total += total;
  }
  return progress;
}

void RunningQueries::TakeDepartures() {
  std::vector<std::weak_ptr<QueryRecord>> left;
  {
    std::lock_guard<std::mutex> guard(departures_->mutex_);
    if (departures_->left_.empty()) return;
    left.swap(departures_->left_);
  }
  for (const std::weak_ptr<QueryRecord>& departed : left) {
    // Gone already, or handed to the game and its record reused: nothing to move.
    const std::shared_ptr<QueryRecord> query = departed.lock();
    if (!query) continue;
    const auto found = entries_.find(query.get());
    if (found == entries_.end() || !found->second.waiting) continue;
    Entry& entry = found->second;
    tallies_.Subtract(entry.name, TallyOf(entry));
    entry.waiting = false;
    entry.uploadTotal = 0;
    tallies_.Add(entry.name, TallyOf(entry));
    StartProgress(entry);
  }
}

void RunningQueries::StartProgress(Entry& entry) {
  progressPlace_[entry.query.get()] = withProgress_.size();
  withProgress_.push_back(&entry);
}

void RunningQueries::StopProgress(const QueryRecord* record) {
  const auto place = progressPlace_.find(record);
  if (place == progressPlace_.end()) return;
  // The last takes the place of the one that goes.
  const Entry* last = withProgress_.back();
  withProgress_[place->second] = last;
  progressPlace_[last->query.get()] = place->second;
  withProgress_.pop_back();
  progressPlace_.erase(record);
}

PrefixTallies::Tally RunningQueries::TallyOf(const Entry& entry) const {
  const bool uploadWaits = entry.waiting && entry.uploadTotal > 0;
  return PrefixTallies::Tally{1, uploadWaits ? std::size_t{1} : 0,
                              entry.waiting ? entry.uploadTotal : 0};
}

}  // namespace fetchling::query
