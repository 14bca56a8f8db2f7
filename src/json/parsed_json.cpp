/*
 * Turns a text into a tree of JSON values, then finds values by path and gives back numbers as
 * they were written. Parse checks the syntax before anything else relies on it, moves the numbers'
 * texts out of the structure, and has the constructor give the rest to json-parser. A walk over
 * the new tree then stores behind each number where its text begins, which the number readers
 * depend on.
 */
#include "json/parsed_json.hpp"

#include <cstring>
#include <new>

#include "json/json_numbers.hpp"
#include "json/json_walk.hpp"
#include "text/utf.hpp"

namespace fetchling::json {
namespace {

// Each value is followed by the place of its text, for numbers.
using Place = std::size_t;

// The room behind the value is there because the constructor asks for sizeof(Place) extra bytes
// with each one. Copying bytes makes no demand on their alignment.
void WritePlace(json_value& value, Place place) {
  std::memcpy(reinterpret_cast<char*>(&value) + sizeof(json_value), &place, sizeof place);
}

Place ReadPlace(const json_value& value) {
  Place place = 0;
  std::memcpy(&place, reinterpret_cast<const char*>(&value) + sizeof(json_value), sizeof place);
  return place;
}

}  // namespace

std::variant<std::unique_ptr<const ParsedJson>, SyntaxError> ParsedJson::Parse(
    std::u16string_view text) {
  if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);  // a byte order mark
  std::string structure = text::Utf16ToUtf8(text);
  // The byte order mark is gone by now, so it does not count in the error's column.
  if (std::optional<SyntaxError> error = CheckJsonSyntax(structure)) return *error;
  std::string numbers = TakeNumbers(structure);
  // The document becomes the single item of an outer array, so the top of the tree is an array
  // whatever the text holds; the constructor takes item 0 as the root.
  structure.insert(structure.begin(), '[');
  structure.push_back(']');
  return std::make_unique<const ParsedJson>(Checked{}, structure, std::move(numbers));
}

ParsedJson::ParsedJson(Checked, const std::string& structure, std::string numberTexts)
    : numbers(std::move(numberTexts)) {
  json_settings settings = arena.Settings(sizeof(Place));
  char error[json_error_max] = {};
  json_value* outer = json_parse_ex(&settings, structure.data(), structure.size(), error);
  // The text is JSON: json-parser fails only when memory runs out (or at a string beyond 4 GiB,
  // which no response kept in memory reaches).
  if (outer == nullptr) throw std::bad_alloc();
  root = outer->u.array.values[0];
  NoteNumberPlaces();
}

void ParsedJson::NoteNumberPlaces() {
  // json-parser keeps values in the order of the text, as TakeNumbers took them.
  Place next = 0;
  Walk(
      *root,
      [this, &next](json_value& value, json_value*, unsigned) {
        if (!IsNumber(value)) return;
        WritePlace(value, next);
        // With numbers "1 -2.5 30 " the places are 0, 2 and 7: each starts one past the space that
        // ends the one before.
        next = numbers.find(' ', next) + 1;
      },
      [](json_value&) {});
}

std::string_view ParsedJson::NumberText(const json_value& number) const {
  const Place place = ReadPlace(number);
  // In that example place 2 finds the space at 6, which gives the four characters "-2.5".
  return std::string_view(numbers).substr(place, numbers.find(' ', place) - place);
}

double ParsedJson::NumberValue(const json_value& number) const {
  return NumberValueOf(NumberText(number));
}

// A path without steps gives the root. A step of the wrong kind, such as a name on an array, ends
// the search with null.
const json_value* ParsedJson::Find(const JsonPath& path) const {
  const json_value* value = root;
  for (const PathStep& step : path.steps) {
    if (step.isIndex) {
      if (value->type != json_array || step.index >= value->u.array.length) return nullptr;
      value = value->u.array.values[step.index];
      continue;
    }
    if (value->type != json_object) return nullptr;
    const json_object_entry* const begin = value->u.object.values;
    const json_object_entry* const end = begin + value->u.object.length;
    const json_object_entry* found = begin;
    // Compared with its length, so a name that contains a NUL character is matched in full.
    while (found != end && std::string_view(found->name, found->name_length) != step.name) {
      ++found;
    }
    if (found == end) return nullptr;
    value = found->value;
  }
  return value;
}

}  // namespace fetchling::json
