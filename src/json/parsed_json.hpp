// The JSON of one text, parsed once: a node of 8 bytes for each value and each member name, laid
// out so that a path's every step is found at once, whatever the size of the arrays and objects
// it passes through. Strings and numbers stay in the text, read from it when asked for: a number
// reads as it was written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/json_node.hpp"
#include "json/json_path.hpp"
#include "json/json_syntax.hpp"
#include "json/member_index.hpp"

namespace fetchling::json {

class ParsedJson {
  struct Checked {};

 public:
  // The document in `text`, or where the text stops being JSON. The document reads its strings
  // and numbers from `text`, which must outlive it unchanged (so a temporary is refused). Memory
  // running out throws std::bad_alloc, and so does a text of JsonNode::kLargestSize code units or
  // more (four times the largest response kept as text).
  static std::variant<std::unique_ptr<const ParsedJson>, SyntaxError> Parse(
      const std::u16string& text);
  static std::variant<std::unique_ptr<const ParsedJson>, SyntaxError> Parse(std::u16string&& text) =
      delete;

  // `text` is checked JSON of the shape `shape`; only Parse makes one.
  ParsedJson(Checked, std::u16string_view text, const JsonShape& shape);
  ParsedJson(const ParsedJson&) = delete;
  ParsedJson& operator=(const ParsedJson&) = delete;

  const JsonNode& Root() const { return nodes.front(); }
  // The value at `path`, or null when there is none. A member name finds the first member of
  // that name.
  const JsonNode* Find(const JsonPath& path) const;

  // A container's children: an array's items, or an object's members, each its name's node and
  // then its value's.
  const JsonNode* Children(const JsonNode& container) const { return &nodes[container.At()]; }
  // An array's item or the value of an object's member at `position`, below ChildCount.
  const JsonNode& Child(const JsonNode& container, std::uint32_t position) const;
  // The name of an object's member at `position`, below ChildCount.
  std::u16string MemberName(const JsonNode& object, std::uint32_t position) const;

  // A string's characters (its escapes decoded, half of a surrogate pair as U+FFFD), added to
  // `out`.
  void AppendString(std::u16string& out, const JsonNode& string) const;
  // A string's text between its quotes, or a number's, as it stands in the document.
  std::u16string_view Written(const JsonNode& node) const {
    return text.substr(node.At(), node.Size());
  }
  // A number's value, correctly rounded; beyond a double's range, an infinity or 0.
  double NumberValue(const JsonNode& number) const;

 private:
  const JsonNode* Member(const JsonNode& object, std::u16string_view name) const;

  std::u16string_view text;
  std::vector<JsonNode> nodes;
  MemberIndex index;
};

}  // namespace fetchling::json
