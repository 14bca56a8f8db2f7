// Whether a text is one JSON value, and where it first is not. json-parser tells neither well:
// its column is always 0, and it lets through what JSON forbids (raw control characters in
// strings, any letter after a backslash, halves of surrogate pairs). So a text is checked here
// first, and json-parser only ever sees JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace fetchling::json {

struct SyntaxError {
  std::size_t line = 1;    // from 1
  std::size_t column = 1;  // from 1, in characters
  const char16_t* reason = u"";
};

// Nothing when `utf8` holds one JSON value, with blanks around it allowed.
std::optional<SyntaxError> CheckJsonSyntax(std::string_view utf8);

}  // namespace fetchling::json
