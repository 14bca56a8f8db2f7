/*
 * Renders a parsed value as text, containers as compact JSON. ValueText answers strings and nulls
 * itself and hands other values to Walk, whose first callback writes a value or opens a container
 * and whose second closes it.
 */
#include "json/json_rendering.hpp"

#include "json/json_quote.hpp"
#include "json/json_walk.hpp"

namespace fetchling::json {
namespace {

std::string_view StringOf(const json_value& value) {
  return std::string_view(value.u.string.ptr, value.u.string.length);
}

// One value of a compact text: its comma and member name, then the value itself, or the
// opening of a container.
void AppendCompact(std::string& out, const ParsedJson& document, const json_value& value,
                   const json_value* parent, unsigned position) {
  // Without a parent a value gets neither comma nor name. In {"a":1,"b":2} the second member has
  // position 1, so it writes ,"b": before its value.
  if (parent != nullptr && position > 0) out += ',';
  if (parent != nullptr && parent->type == json_object) {
    const json_object_entry& member = parent->u.object.values[position];
    AppendQuoted(out, std::string_view(member.name, member.name_length));
    out += ':';
  }
  switch (value.type) {
    case json_object:
      out += '{';
      break;
    case json_array:
      out += '[';
      break;
    case json_string:
      AppendQuoted(out, StringOf(value));
      break;
    case json_integer:
    case json_double:
      // Uses the number's text from the document instead of formatting the parsed value.
      out += document.NumberText(value);
      break;
    case json_boolean:
      out += value.u.boolean != 0 ? "true" : "false";
      break;
    default:
      out += "null";
      break;
  }
}

}  // namespace

std::string ValueText(const ParsedJson& document, const json_value& value) {
  // Only a string passed in directly comes back without quotes or escapes, and only such a null is
  // empty; inside a container they are written as JSON.
  if (value.type == json_string) return std::string(StringOf(value));
  if (value.type == json_null) return std::string();
  std::string out;
  Walk(
      value,
      [&out, &document](const json_value& each, const json_value* parent, unsigned position) {
        AppendCompact(out, document, each, parent, position);
      },
      [&out](const json_value& container) { out += container.type == json_object ? '}' : ']'; });
  return out;
}

}  // namespace fetchling::json
