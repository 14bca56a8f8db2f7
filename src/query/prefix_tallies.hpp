// Counts of the running queries under the name prefixes a game reads, kept up to date as queries
// come, go and leave their line, so that reading one costs nothing however many queries run.
// A prefix read for the first time is counted once over every query; only the most recently read
// ones are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fetchling::query {

class PrefixTallies {
 public:
  // What one query, or a set of them, adds to a prefix's counts.
  struct Tally {
    std::size_t queries = 0;
    // Waiting in their line with a body to send, and the bytes of those bodies.
    std::size_t waitingUploads = 0;
    std::uint64_t waitingUploadBytes = 0;

    Tally& operator+=(const Tally& other);
    Tally& operator-=(const Tally& other);
  };
  // The most prefixes kept; a game reads a handful.
  static constexpr std::size_t kKept = 16;

  // Whether the folded `name` is under the folded `prefix`.
  static bool Under(std::u16string_view name, std::u16string_view prefix) {
    return name.substr(0, prefix.size()) == prefix;
  }

  // `name` is folded; every kept prefix it starts with gains `tally`, or loses it.
  void Add(std::u16string_view name, const Tally& tally);
  void Subtract(std::u16string_view name, const Tally& tally);
  // The counts under the folded `prefix`; when it is not kept, `countAll(prefix)` counts them.
  const Tally& Of(const std::u16string& prefix,
                  const std::function<Tally(std::u16string_view)>& countAll);

 private:
  // Most recently read first.
  std::vector<std::pair<std::u16string, Tally>> kept_;
};

}  // namespace fetchling::query
