// The parsed definition document and the one reading rule used everywhere: a missing member, a
// lookup on a non-object and an index outside an array all give the empty value (json-parser's
// own operators implement exactly that).
#pragma once

#include <json.h>

#include <memory>
#include <string>
#include <string_view>

namespace fetchling::frame {

using JsonValue = json_value;

struct JsonValueDeleter {
  void operator()(json_value* value) const { json_value_free(value); }
};
using JsonDocument = std::unique_ptr<json_value, JsonValueDeleter>;

// Text of a string value; the empty text for anything else.
inline std::string_view TextOf(const JsonValue& value) {
  return value.type == json_string ? std::string_view(value.u.string.ptr, value.u.string.length)
                                   : std::string_view();
}
inline bool IsTrue(const JsonValue& value) {
  return value.type == json_boolean && value.u.boolean != 0;
}
inline unsigned Length(const JsonValue& value) {
  return value.type == json_array ? value.u.array.length : 0;
}

}  // namespace fetchling::frame
