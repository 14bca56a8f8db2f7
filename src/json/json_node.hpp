// One value of a parsed document, in 8 bytes: its kind, its size, and where it is. A string or a
// number is read from the document's text when asked for; a container's children (its items, or
// each member's name and then its value) lie side by side in the document's list of nodes, so
// that the n-th is found at once.
#pragma once

#include <cstdint>

namespace fetchling::json {

enum class JsonKind : std::uint8_t { Null, False, True, Number, String, Array, Object };

class JsonNode {
 public:
  // The largest size a node holds; a text shorter than this has no larger string or container.
  static constexpr std::uint32_t kLargestSize = (1u << 28) - 1;

  JsonNode() = default;
  JsonNode(JsonKind kind, bool escaped, std::uint32_t size, std::uint32_t at)
      : head(static_cast<std::uint32_t>(kind) | (escaped ? kEscaped : 0u) | size << kSizeShift),
        at(at) {}

  JsonKind Kind() const { return static_cast<JsonKind>(head & kKindBits); }
  // A string whose text holds a backslash escape or half of a surrogate pair: it reads only
  // through decoding.
  bool Escaped() const { return (head & kEscaped) != 0; }
  // Code units of a string's text (between its quotes) or of a number's; items of an array or
  // members of an object; 0 for the others.
  std::uint32_t Size() const { return head >> kSizeShift; }
  // Where a string's text (after its opening quote) or a number's starts in the document's text;
  // the node of a container's first child.
  std::uint32_t At() const { return at; }

 private:
  static constexpr std::uint32_t kKindBits = 7;
  static constexpr std::uint32_t kEscaped = 8;
  static constexpr unsigned kSizeShift = 4;

  std::uint32_t head = 0;
  std::uint32_t at = 0;
};

// What the parsed form costs per value, in a 32-bit host as in a 64-bit one.
static_assert(sizeof(JsonNode) == 8);

inline bool IsContainer(const JsonNode& node) {
  return node.Kind() == JsonKind::Array || node.Kind() == JsonKind::Object;
}

inline bool IsNumber(const JsonNode& node) {
  return node.Kind() == JsonKind::Number;
}

// Items of an array, members of an object; 0 for anything else.
inline std::uint32_t ChildCount(const JsonNode& node) {
  return IsContainer(node) ? node.Size() : 0;
}

}  // namespace fetchling::json
