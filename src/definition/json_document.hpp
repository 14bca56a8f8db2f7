// The parsed definition document and the one reading rule used everywhere: a missing member, a
// lookup on a non-object and an index outside an array all give the empty value (json-parser's
// own operators implement exactly that).
#pragma once

#include <json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fetchling::definition {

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
// An integer, a double (truncated) or 0.
inline std::int64_t NumberOf(const JsonValue& value) {
  if (value.type == json_integer) return value.u.integer;
  // A double beyond the 64-bit range (or not a number) has no truncation; it reads as 0.
  if (value.type == json_double && value.u.dbl > -9.2e18 && value.u.dbl < 9.2e18) {
    return static_cast<std::int64_t>(value.u.dbl);
  }
  return 0;
}
inline unsigned Length(const JsonValue& value) {
  return value.type == json_array ? value.u.array.length : 0;
}

}  // namespace fetchling::definition
