// The message boxes the object shows when the host's call itself is at fault (a text parameter
// that arrives null), as against the errors of the game's use of the object, which arrive as
// "On error occurred". Their texts are the object's own; these say what they mean to a game maker.
#pragma once

#include <optional>
#include <string>

namespace fetchling::tools {

// What a box with `caption` means, ending where the call that caused it can be named; nothing
// for any other box.
std::optional<std::string> HostCallBoxMeaning(const std::string& caption);

}  // namespace fetchling::tools
