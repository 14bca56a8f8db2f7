// The characters of a document's strings, read from their text between the quotes: escapes
// decoded, and half of a surrogate pair read as U+FFFD, as it would be in UTF-8. The same rule
// makes a game's path names comparable with them.
#pragma once

#include <string>
#include <string_view>

#include "json/json_node.hpp"

namespace fetchling::json {

// Appends a code point as UTF-16.
void AppendCodePoint(std::u16string& out, char32_t c);

// Appends the characters of a checked string's text (without its quotes).
void AppendDecoded(std::u16string& out, std::u16string_view written);

// The characters of the string node `string` of the document `text`: its text itself when that
// needs no decoding, else decoded into `scratch`.
std::u16string_view StringCharacters(std::u16string_view text, const JsonNode& string,
                                     std::u16string& scratch);

// `text` with each half of a surrogate pair that has no other half as U+FFFD.
std::u16string WellFormed(std::u16string_view text);

}  // namespace fetchling::json
