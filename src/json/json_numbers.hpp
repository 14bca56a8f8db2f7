// The value of a JSON number, read from its text when the game asks for it: an integer beyond 64
// bits keeps every digit until then, 0e999 is 0, and a fraction after any number of digits is
// read whole.
#pragma once

#include <string_view>

namespace fetchling::json {

// The value a checked number's text stands for, correctly rounded; beyond a double's range, an
// infinity or 0 of its sign.
double NumberValueOf(std::u16string_view written);

}  // namespace fetchling::json
