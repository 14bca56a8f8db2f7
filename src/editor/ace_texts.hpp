// The texts of actions, conditions and expressions that the editor shows, read from
// the current language each time they are asked for. A missing entry, parameter or text, or one
// that is not a string, gives the empty text.
#pragma once

#include <string_view>

#include "frame/ace_kind.hpp"

namespace fetchling::editor {

// The entry's "Title".
std::string_view AceTitle(frame::AceKind kind, int number);
// Element 1 of the entry's parameter pair `param`: the prompt shown for it.
std::string_view ParamPrompt(frame::AceKind kind, int number, int param);

}  // namespace fetchling::editor
