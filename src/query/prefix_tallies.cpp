#include "query/prefix_tallies.hpp"

#include <algorithm>

namespace fetchling::query {
namespace {

bool StartsWith(std::u16string_view name, std::u16string_view prefix) {
  return name.substr(0, prefix.size()) == prefix;
}

}  // namespace

void PrefixTallies::Add(std::u16string_view name, const Tally& tally) {
  for (auto& [prefix, kept] : kept_) {
    if (!StartsWith(name, prefix)) continue;
    kept.queries += tally.queries;
    kept.waitingUploads += tally.waitingUploads;
    kept.waitingUploadBytes += tally.waitingUploadBytes;
  }
}

void PrefixTallies::Subtract(std::u16string_view name, const Tally& tally) {
  for (auto& [prefix, kept] : kept_) {
    if (!StartsWith(name, prefix)) continue;
    kept.queries -= tally.queries;
    kept.waitingUploads -= tally.waitingUploads;
    kept.waitingUploadBytes -= tally.waitingUploadBytes;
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
