// Numbers of a JSON text, kept as the text writes them. json-parser reads only the text's
// structure: its own reading of numbers loses a digit of an integer beyond 64 bits, makes 0e999
// not a number, and refuses a fraction after more than 19 digits.
#pragma once

#include <string>
#include <string_view>

namespace fetchling::json {

// Moves every number out of checked JSON `utf8`, in order, each followed by a space, and leaves
// a 0 padded with blanks in its place.
std::string TakeNumbers(std::string& utf8);

// The value a number's text stands for, correctly rounded; beyond a double's range, an infinity
// or 0 of its sign.
double NumberValueOf(std::string_view written);

}  // namespace fetchling::json
