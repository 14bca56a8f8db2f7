// Which language object of the definition document every reader uses.
#pragma once

#include "definition/json_document.hpp"

namespace fetchling::definition {

// The language of `document` chosen by "Tavrin.ini" (remembered once found), else the default
// language. A null document (nothing loaded yet) gives the empty value after a box.
const JsonValue& CurrentLanguage(const JsonValue* document);
// The first language object whose "About"/"Name" is a string, else the last root member.
const JsonValue& DefaultLanguageIndex(const JsonValue* document);
// Forgets a remembered choice; used when the record that held it is discarded.
void ForgetChosenLanguage();

}  // namespace fetchling::definition
