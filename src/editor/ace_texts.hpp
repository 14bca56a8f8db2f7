// The texts of actions, conditions and expressions that the editor shows, read from
// the language object the caller passes (the current one) each time they are asked for. A missing
// entry, parameter or text, or one that is not a string, gives the empty text.
#pragma once

#include <string_view>

#include "definition/ace_kind.hpp"
#include "definition/json_document.hpp"

namespace fetchling::editor {

// The entry's "Title".
std::string_view AceTitle(const definition::JsonValue& language, definition::AceKind kind,
                          int number);
// Element 1 of the entry's parameter pair `param`: the prompt shown for it.
std::string_view ParamPrompt(const definition::JsonValue& language, definition::AceKind kind,
                             int number, int param);

}  // namespace fetchling::editor
