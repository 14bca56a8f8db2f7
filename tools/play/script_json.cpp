/*
 * Picks members, whole numbers and lists out of a parsed JSON tree and turns a mismatch into a
 * ScriptError. IntegerIn and ArrayIn accept the null that Member returns, so a missing member and
 * one of the wrong type fail with the same message. TextOf, Member and OnlyMembers do not look at
 * the type: json_value keeps its payload in a union, so the caller must have checked it first.
 */
#include "play/script_json.hpp"

#include <algorithm>

namespace fetchling::tools::script_json {

[[noreturn]] void Fail(const std::string& where, const std::string& message) {
  throw ScriptError(where.empty() ? message : where + ": " + message);
}

// The view points into the tree and is valid only as long as the document lives.
std::string_view TextOf(const Json& value) {
  return {value.u.string.ptr, value.u.string.length};
}

const Json* Member(const Json& object, std::string_view name) {
  for (unsigned i = 0; i < object.u.object.length; ++i) {
    const auto& entry = object.u.object.values[i];
    if (std::string_view(entry.name, entry.name_length) == name) return entry.value;
  }
  return nullptr;
}

void OnlyMembers(const Json& object, std::initializer_list<std::string_view> known,
                 const std::string& where) {
  for (unsigned i = 0; i < object.u.object.length; ++i) {
    const std::string_view name(object.u.object.values[i].name,
                                object.u.object.values[i].name_length);
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      Fail(where, "unknown member \"" + std::string(name) + "\"");
    }
  }
}

long long IntegerIn(const Json* value, const std::string& where, const std::string& what,
                    long long min, long long max) {
  // The type is tested before u.integer is read, because another type would have a different union
  // member set.
  if (value == nullptr || value->type != json_integer || value->u.integer < min ||
      value->u.integer > max) {
    Fail(where, what + " must be a whole number from " + std::to_string(min) + " to " +
                    std::to_string(max));
  }
  return value->u.integer;
}

const Json& ArrayIn(const Json* value, const std::string& where, const std::string& what) {
  if (value == nullptr || value->type != json_array) Fail(where, what + " must be a list");
  return *value;
}

const char* Described(const Json& value) {
  switch (value.type) {
    case json_integer:
    case json_double:
      return "a number";
    case json_string:
      return "a text";
    case json_null:
      return "null";
    case json_object:
      return "an object";
    case json_array:
      return "a list";
    default:
      return "true or false";
  }
}

}  // namespace fetchling::tools::script_json
