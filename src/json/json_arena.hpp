// The memory of one json-parser tree: every block the parser asks for comes from blocks the arena
// owns, and all of them go with the arena. The parser's own frees do nothing.
//
// Why not the parser's default allocator: json-parser 1.1 does not survive every allocation
// failure. When the block for the root's members fails in its second pass, its clean-up walks
// the root's members through that null block and crashes; a failure deeper down leaks the
// values it had not yet attached. So the text is parsed inside "[...]" (the root holds one
// value, whose block fits the arena's reserve and never fails), and whatever the parser drops on
// a failure is still the arena's to free.
#pragma once

#include <json.h>

#include <cstddef>
#include <vector>

namespace fetchling::json {

class JsonArena {
 public:
  JsonArena() = default;
  JsonArena(const JsonArena&) = delete;
  JsonArena& operator=(const JsonArena&) = delete;

  // Settings for json_parse_ex that allocate here, with `valueExtra` bytes after each value.
  // The arena must stay where it is while the tree lives.
  json_settings Settings(std::size_t valueExtra);

 private:
  static void* Allocate(std::size_t size, int zero, void* arena);
  static void Free(void* block, void* arena);
  // Null when memory runs out; never throws, as the parser is C.
  void* Take(std::size_t size) noexcept;
  std::byte* NewBlock(std::size_t size) noexcept;

  // A block keeps its place when the list grows: a moved vector keeps its buffer.
  std::vector<std::vector<std::byte>> blocks;
  std::byte* next = nullptr;
  std::size_t left = 0;
  // The first request that fits: the block of the one value inside "[...]".
  bool reserveTaken = false;
  alignas(std::max_align_t) std::byte reserve[sizeof(json_value*)] = {};
};

}  // namespace fetchling::json
