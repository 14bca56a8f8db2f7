// Whether a text is one JSON value (RFC 8259, strictly: no raw control characters in strings, no
// letter after a backslash but JSON's, no half of a surrogate pair written as an escape), and
// where it first is not. The same pass learns the document's shape, which the parse that follows
// needs to lay out its nodes without growing anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace fetchling::json {

struct SyntaxError {
  std::size_t line = 1;    // from 1
  std::size_t column = 1;  // from 1, in characters
  const char16_t* reason = u"";
};

struct JsonShape {
  // Each container's items or members, in the order the containers open.
  std::vector<std::uint32_t> counts;
  // Values, and member names, in the whole text.
  std::size_t values = 0;
  std::size_t names = 0;
};

// The shape of `text` when it holds one JSON value, with blanks around it allowed; else where
// it stops being JSON. Lines end with LF; a column counts characters (a surrogate pair is one).
std::variant<JsonShape, SyntaxError> ReadJsonShape(std::u16string_view text);

// Nothing when `text` holds one JSON value.
std::optional<SyntaxError> CheckJsonSyntax(std::u16string_view text);

}  // namespace fetchling::json
