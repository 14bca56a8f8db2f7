// The JSON of one text, parsed once: json-parser's tree of its structure in an arena of its own,
// and each number's text, so that a number reads as it was written.
#pragma once

#include <json.h>

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "json/json_arena.hpp"
#include "json/json_path.hpp"
#include "json/json_syntax.hpp"

namespace fetchling::json {

class ParsedJson {
  struct Checked {};

 public:
  // The document in `text`, or where the text stops being JSON. Memory running out, here or
  // inside json-parser, throws std::bad_alloc.
  static std::variant<std::unique_ptr<const ParsedJson>, SyntaxError> Parse(
      std::u16string_view text);

  // `structure` is checked JSON inside "[" and "]", with its numbers taken out to `numbers`;
  // only Parse makes one.
  ParsedJson(Checked, const std::string& structure, std::string numberTexts);
  ParsedJson(const ParsedJson&) = delete;
  ParsedJson& operator=(const ParsedJson&) = delete;

  const json_value& Root() const { return *root; }
  // The value at `path`, or null when there is none. A member name finds the first member of
  // that name.
  const json_value* Find(const JsonPath& path) const;
  // The text of a number (json_integer or json_double) of this document as it stands there.
  std::string_view NumberText(const json_value& number) const;
  // Its value, correctly rounded; beyond a double's range, an infinity or 0.
  double NumberValue(const json_value& number) const;

 private:
  void NoteNumberPlaces();

  // Each number's text followed by a space, in the order of the document.
  std::string numbers;
  JsonArena arena;
  json_value* root = nullptr;
};

}  // namespace fetchling::json
