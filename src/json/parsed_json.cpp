/*
 * Checks a text as JSON and lays it out as one flat array of nodes, then answers paths by stepping
 * through that array. A container's children lie side by side from its At(): one node per array
 * item, two per object member, the name and then the value. Find takes one step at a time through
 * Child or Member, and strings and numbers are cut from the text only when asked for.
 */
#include "json/parsed_json.hpp"

#include <new>

#include "json/json_nodes.hpp"
#include "json/json_numbers.hpp"
#include "json/json_strings.hpp"

namespace fetchling::json {

std::variant<std::unique_ptr<const ParsedJson>, SyntaxError> ParsedJson::Parse(
    const std::u16string& whole) {
  std::u16string_view text = whole;
  if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);  // a byte order mark
  // Measured after the mark is dropped, and before any node is made.
  if (text.size() >= JsonNode::kLargestSize) throw std::bad_alloc();
  std::variant<JsonShape, SyntaxError> shape = ReadJsonShape(text);
  if (const auto* error = std::get_if<SyntaxError>(&shape)) return *error;
  return std::make_unique<const ParsedJson>(Checked{}, text, std::get<JsonShape>(shape));
}

// Members are initialized in the order they are declared, so `nodes` must stay declared before
// `index`, which is built from it.
ParsedJson::ParsedJson(Checked, std::u16string_view text, const JsonShape& shape)
    : text(text), nodes(LayOutNodes(text, shape)), index(text, nodes) {}

const JsonNode* ParsedJson::Find(const JsonPath& path) const {
  const JsonNode* value = &Root();
  for (const PathStep& step : path.steps) {
    if (step.isIndex) {
      // Child does not check its position, so the bound is kept here: in an array of 3, index 3
      // gives null.
      if (value->Kind() != JsonKind::Array || step.index >= value->Size()) return nullptr;
      value = &Child(*value, step.index);
    } else {
      if (value->Kind() != JsonKind::Object) return nullptr;
      value = Member(*value, step.name);
    }
    if (value == nullptr) return nullptr;
  }
  return value;
}

const JsonNode* ParsedJson::Member(const JsonNode& object, std::u16string_view name) const {
  if (object.Size() >= MemberIndex::kIndexedFrom) {
    const std::uint32_t found = index.NameNode(text, nodes, object, name);
    // With 40 nodes, a name found at node 12 has its value at node 13, and a result of 40 means no
    // such member.
    return found < nodes.size() ? &nodes[found + 1] : nullptr;
  }
  std::u16string scratch;
  const JsonNode* member = Children(object);
  for (std::uint32_t i = 0; i < object.Size(); ++i, member += 2) {
    // A name without escapes has as many units as characters.
    if (!member->Escaped() && member->Size() != name.size()) continue;
    // Returning at the first match is what makes the earlier of two equal names win, as the index
    // does for large objects.
    if (StringCharacters(text, *member, scratch) == name) return member + 1;
  }
  return nullptr;
}

// For At() 10 and position 2, an array gives node 12 and an object node 15, the value of its third
// member.
const JsonNode& ParsedJson::Child(const JsonNode& container, std::uint32_t position) const {
  return container.Kind() == JsonKind::Array ? nodes[container.At() + position]
                                             : nodes[container.At() + 2 * position + 1];
}

std::u16string ParsedJson::MemberName(const JsonNode& object, std::uint32_t position) const {
  std::u16string name;
  AppendString(name, nodes[object.At() + 2 * position]);
  return name;
}

void ParsedJson::AppendString(std::u16string& out, const JsonNode& string) const {
  if (string.Escaped()) {
    AppendDecoded(out, Written(string));
  } else {
    out += Written(string);
  }
}

double ParsedJson::NumberValue(const JsonNode& number) const {
  return NumberValueOf(Written(number));
}

}  // namespace fetchling::json
