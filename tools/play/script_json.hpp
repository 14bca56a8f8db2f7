// Walking json-parser's tree of a script: members, whole numbers and lists, each fault thrown as
// a ScriptError that names the place ("step 3: ...").
#pragma once

#include <json.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "play/script.hpp"

namespace fetchling::tools::script_json {

using Json = json_value;

struct JsonDeleter {
  void operator()(Json* value) const { json_value_free(value); }
};
using JsonDocument = std::unique_ptr<Json, JsonDeleter>;

[[noreturn]] void Fail(const std::string& where, const std::string& message);

std::string_view TextOf(const Json& value);
// The member `name` of an object; null when it has none.
const Json* Member(const Json& object, std::string_view name);
// Fails on a member that is not one of `known`: a misspelt name must not pass unseen.
void OnlyMembers(const Json& object, std::initializer_list<std::string_view> known,
                 const std::string& where);
// A whole number within [min, max]; `what` names it in the message.
long long IntegerIn(const Json* value, const std::string& where, const std::string& what,
                    long long min, long long max);
const Json& ArrayIn(const Json* value, const std::string& where, const std::string& what);
// "a number", "a text", ... for messages.
const char* Described(const Json& value);

}  // namespace fetchling::tools::script_json
