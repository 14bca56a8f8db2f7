#include "json/member_index.hpp"

#include <chrono>
#include <string>

#include "json/json_strings.hpp"

namespace fetchling::json {
namespace {

bool Indexed(const JsonNode& node) {
  return node.Kind() == JsonKind::Object && node.Size() >= MemberIndex::kIndexedFrom;
}

// Whether `node` is the name node of one of `object`'s members.
bool NameOf(const JsonNode& object, std::uint32_t node) {
  return node >= object.At() && node - object.At() < 2 * object.Size() &&
         (node - object.At()) % 2 == 0;
}

}  // namespace

MemberIndex::MemberIndex(std::u16string_view text, const std::vector<JsonNode>& nodes) {
  std::size_t members = 0;
  for (const JsonNode& node : nodes) {
    if (Indexed(node)) members += node.Size();
  }
  if (members == 0) return;
  // At most half full, so that a search ends soon at an empty slot.
  std::size_t size = 1;
  while (size < 2 * members) size *= 2;
  slots.assign(size, 0);
  seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         reinterpret_cast<std::uintptr_t>(slots.data());
  std::u16string scratch;
  std::u16string other;
  for (const JsonNode& object : nodes) {
    if (!Indexed(object)) continue;
    for (std::uint32_t member = 0; member < object.Size(); ++member) {
      const std::uint32_t node = object.At() + 2 * member;
      const std::u16string_view name = StringCharacters(text, nodes[node], scratch);
      std::size_t slot = Hash(object.At(), name) & (size - 1);
      // Of two members of the same name, the first is kept.
      bool taken = false;
      while (slots[slot] != 0 && !taken) {
        const std::uint32_t there = slots[slot] - 1;
        taken = NameOf(object, there) && StringCharacters(text, nodes[there], other) == name;
        slot = (slot + 1) & (size - 1);
      }
      if (!taken) slots[slot] = node + 1;
    }
  }
}

std::uint32_t MemberIndex::NameNode(std::u16string_view text, const std::vector<JsonNode>& nodes,
                                    const JsonNode& object, std::u16string_view name) const {
  std::u16string scratch;
  for (std::size_t slot = Hash(object.At(), name) & (slots.size() - 1); slots[slot] != 0;
       slot = (slot + 1) & (slots.size() - 1)) {
    const std::uint32_t there = slots[slot] - 1;
    if (NameOf(object, there) && StringCharacters(text, nodes[there], scratch) == name) {
      return there;
    }
  }
  return static_cast<std::uint32_t>(nodes.size());
}

std::uint64_t MemberIndex::Hash(std::uint32_t object, std::u16string_view name) const {
  std::uint64_t hash = seed ^ (object * 0x9E3779B97F4A7C15ull);
  for (const char16_t c : name) hash = (hash ^ c) * 0x100000001B3ull;
  // The slot is taken from the low bits: every unit must reach them.
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  return hash ^ (hash >> 32);
}

}  // namespace fetchling::json
