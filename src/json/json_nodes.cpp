#include "json/json_nodes.hpp"

#include <cstdint>

#include "text/ascii_case.hpp"
#include "text/utf.hpp"

namespace fetchling::json {
namespace {

bool IsNumberCharacter(char16_t c) {
  return text::IsAsciiDigit(c) || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E';
}

// The second reading of the text: it is JSON already, so this only finds where each value is.
// Without recursion: the containers still open are a stack of the next place in their blocks.
class NodeLayout {
 public:
  NodeLayout(std::u16string_view text, const JsonShape& shape)
      : text(text), counts(shape.counts), nodes(shape.values + shape.names) {}

  std::vector<JsonNode> Run() {
    std::uint32_t target = 0;  // the top value
    for (;;) {
      SkipBlanks();
      if (Value(target)) {
        if (open.back().object) Name(open.back().next++);
        target = open.back().next++;
        continue;
      }
      // The value is whole; then the ends of the containers it completes, up to a comma.
      for (;;) {
        if (open.empty()) return std::move(nodes);
        SkipBlanks();
        if (text[at++] != u',') {
          open.pop_back();
          continue;
        }
        if (open.back().object) Name(open.back().next++);
        target = open.back().next++;
        break;
      }
    }
  }

 private:
  struct Open {
    std::uint32_t next;  // the node of the next child
    bool object;
  };

  void SkipBlanks() {
    while (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n' || text[at] == u'\r') {
      ++at;
    }
  }

  // The value at `at` into node `target`; true when it opened a container with children.
  bool Value(std::uint32_t target) {
    const char16_t c = text[at];
    switch (c) {
      case u'{':
      case u'[': {
        ++at;
        const bool object = c == u'{';
        const std::uint32_t count = counts[nextCount++];
        nodes[target] =
            JsonNode(object ? JsonKind::Object : JsonKind::Array, false, count, nextBlock);
        if (count == 0) {
          SkipBlanks();
          ++at;
          return false;
        }
        open.push_back({nextBlock, object});
        nextBlock += object ? 2 * count : count;
        return true;
      }
      case u'"':
        nodes[target] = String();
        return false;
      case u't':
        nodes[target] = Word(JsonKind::True, 4);
        return false;
      case u'f':
        nodes[target] = Word(JsonKind::False, 5);
        return false;
      case u'n':
        nodes[target] = Word(JsonKind::Null, 4);
        return false;
      default:
        nodes[target] = Number();
        return false;
    }
  }

  // A member's name into node `target`, and its colon.
  void Name(std::uint32_t target) {
    SkipBlanks();
    nodes[target] = String();
    SkipBlanks();
    ++at;
  }

  JsonNode String() {
    const std::size_t start = ++at;
    bool escaped = false;
    for (;; ++at) {
      const char16_t c = text[at];
      if (c == u'"') break;
      if (c == u'\\') {
        escaped = true;
        ++at;  // an escaped quote does not end the string; the rest of an escape is no quote
      } else if (text::IsSurrogate(c)) {
        escaped = true;
      }
    }
    const auto length = static_cast<std::uint32_t>(at - start);
    ++at;
    return JsonNode(JsonKind::String, escaped, length, static_cast<std::uint32_t>(start));
  }

  JsonNode Word(JsonKind kind, std::size_t length) {
    at += length;
    return JsonNode(kind, false, 0, 0);
  }

  JsonNode Number() {
    const std::size_t start = at;
    while (at < text.size() && IsNumberCharacter(text[at])) ++at;
    return JsonNode(JsonKind::Number, false, static_cast<std::uint32_t>(at - start),
                    static_cast<std::uint32_t>(start));
  }

  std::u16string_view text;
  std::size_t at = 0;
  const std::vector<std::uint32_t>& counts;
  std::size_t nextCount = 0;
  std::vector<JsonNode> nodes;
  // Where the next container's children go: after the top value, then after each block.
  std::uint32_t nextBlock = 1;
  std::vector<Open> open;
};

}  // namespace

std::vector<JsonNode> LayOutNodes(std::u16string_view text, const JsonShape& shape) {
  return NodeLayout(text, shape).Run();
}

}  // namespace fetchling::json
