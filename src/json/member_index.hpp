// Members of large objects found by name at once, whatever the object's size: one table, from an
// object and a name to the first member of that name, for every object with kIndexedFrom
// members or more. A smaller object is looked through, which costs no more.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "json/json_node.hpp"

namespace fetchling::json {

class MemberIndex {
 public:
  static constexpr std::uint32_t kIndexedFrom = 16;

  // The large objects among the `nodes` of `text`.
  MemberIndex(std::u16string_view text, const std::vector<JsonNode>& nodes);

  // The name node of the first member of `object` (one of those, with kIndexedFrom members or
  // more) named `name` (well-formed UTF-16); nodes.size() when there is none.
  std::uint32_t NameNode(std::u16string_view text, const std::vector<JsonNode>& nodes,
                         const JsonNode& object, std::u16string_view name) const;

 private:
  std::uint64_t Hash(std::uint32_t object, std::u16string_view name) const;

  // Each slot holds a member's name node plus one, or 0; its size is a power of two.
  std::vector<std::uint32_t> slots;
  // Chosen per document, so that a response cannot be written to make its names collide.
  std::uint64_t seed = 0;
};

}  // namespace fetchling::json
