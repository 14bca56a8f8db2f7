// Pieces of JSON text for what the tools print: quoted strings and numbers.
#pragma once

#include <string>
#include <string_view>

namespace fetchling::tools {

// `utf8` as a JSON string: quotes, backslashes and control characters escaped.
std::string JsonQuoted(std::string_view utf8);
// The shortest text that reads back as the same float; null for a value JSON cannot hold.
std::string JsonNumber(float number);

}  // namespace fetchling::tools
