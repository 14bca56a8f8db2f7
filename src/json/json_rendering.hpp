// A value of a parsed document as the game reads it as text.
#pragma once

#include <string>

#include "json/parsed_json.hpp"

namespace fetchling::json {

// A string's characters (no quotes, no escapes), a number as the document writes it, true or
// false, the empty text for null, and an object or array as compact JSON: no blanks, members in
// the document's order, strings escaped as JSON escapes them.
std::u16string ValueText(const ParsedJson& document, const JsonNode& value);

}  // namespace fetchling::json
