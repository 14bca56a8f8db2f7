// A path into a JSON document as a game writes it: member names joined by '.', array indexes and
// quoted names in brackets, as in scores[0].name, ["key.with.dots"] or a.b[2]['x y']. The empty
// path is the whole document.
//
//   path    = "" | first step*
//   first   = name | bracket
//   step    = "." name | bracket
//   bracket = "[" digits "]" | "[" quoted "]"
//   quoted  = '"' characters and JSON's escapes '"' | "'" the same, and \' "'"
//   name    = one or more characters other than . [ ], not starting with a quote
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fetchling::json {

struct PathStep {
  bool isIndex = false;
  // An index too large for any array is kept as the largest, which no array reaches.
  std::uint32_t index = 0;
  // Half of a surrogate pair as U+FFFD, as in the document's names.
  std::u16string name;
};

struct JsonPath {
  std::vector<PathStep> steps;
};

struct PathError {
  std::size_t character = 1;  // from 1, in the game's text
  const char16_t* reason = u"";
};

std::variant<JsonPath, PathError> ParseJsonPath(std::u16string_view path);

}  // namespace fetchling::json
