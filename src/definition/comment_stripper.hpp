// Removes the two kinds of comments the definition document may hold before it is parsed.
#pragma once

#include <string>

namespace fetchling::definition {

// Strips comments from `text` in place. On failure returns false and puts the message in `error`.
bool StripJsonComments(std::string& text, std::string& error);

}  // namespace fetchling::definition
