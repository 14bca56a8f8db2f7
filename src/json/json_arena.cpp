#include "json/json_arena.hpp"

#include <cstring>
#include <new>

namespace fetchling::json {
namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);
// Values come in their thousands; a request above a quarter of a block gets a block of its own.
constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

json_settings JsonArena::Settings(std::size_t valueExtra) {
  json_settings settings{};
  settings.mem_alloc = &JsonArena::Allocate;
  settings.mem_free = &JsonArena::Free;
  settings.user_data = this;
  settings.value_extra = valueExtra;
  return settings;
}

void* JsonArena::Allocate(std::size_t size, int zero, void* arena) {
  void* block = static_cast<JsonArena*>(arena)->Take(size);
  if (block != nullptr && zero != 0) std::memset(block, 0, size);
  return block;
}

void JsonArena::Free(void*, void*) {
  // Everything goes with the arena.
}

void* JsonArena::Take(std::size_t size) noexcept {
  if (!reserveTaken && size <= sizeof(reserve)) {
    reserveTaken = true;
    return reserve;
  }
  if (size > kBlockSize / 4) return NewBlock(size);
  const std::size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
  if (rounded > left) {
    std::byte* fresh = NewBlock(kBlockSize);
    if (fresh == nullptr) return nullptr;
    next = fresh;
    left = kBlockSize;
  }
  std::byte* block = next;
  next += rounded;
  left -= rounded;
  return block;
}

std::byte* JsonArena::NewBlock(std::size_t size) noexcept {
  try {
    blocks.emplace_back(size);
  } catch (const std::bad_alloc&) {
    return nullptr;  // the parser fails with "Memory allocation failure"
  }
  return blocks.back().data();
}

}  // namespace fetchling::json
