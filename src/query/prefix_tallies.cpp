#include "query/prefix_tallies.hpp"

#include <algorithm>

namespace fetchling::query {

PrefixTallies::Tally& PrefixTallies::Tally::operator+=(const Tally& other) {
  queries += other.queries;
  waitingUploads += other.waitingUploads;
  waitingUploadBytes += other.waitingUploadBytes;
  return *this;
}

PrefixTallies::Tally& PrefixTallies::Tally::operator-=(const Tally& other) {
  queries -= other.queries;
  waitingUploads -= other.waitingUploads;
  waitingUploadBytes -= other.waitingUploadBytes;
  return *this;
}

void PrefixTallies::Add(std::u16string_view name, const Tally& tally) {
  for (auto& [prefix, kept] : kept_) {
    if (Under(name, prefix)) kept += tally;
  }
}

void PrefixTallies::Subtract(std::u16string_view name, const Tally& tally) {
  for (auto& [prefix, kept] : kept_) {
    if (Under(name, prefix)) kept -= tally;
  }
}

const PrefixTallies::Tally& PrefixTallies::Of(
    const std::u16string& prefix, const std::function<Tally(std::u16string_view)>& countAll) {
  auto found = std::find_if(kept_.begin(), kept_.end(),
                            [&prefix](const auto& kept) { return kept.first == prefix; });
  if (found == kept_.end()) {
    if (kept_.size() == kKept) kept_.pop_back();
    kept_.emplace_back(prefix, countAll(prefix));
    found = kept_.end() - 1;
  }
  // To the front: the least recently read goes first when a new one needs room.
  std::rotate(kept_.begin(), found, found + 1);
  return kept_.front().second;
}

}  // namespace fetchling::query
