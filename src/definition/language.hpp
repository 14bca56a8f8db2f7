// Which language object of the definition document every reader uses.
#pragma once

#include "frame/json_document.hpp"

namespace fetchling::frame {

// The language chosen by "Tavrin.ini" (remembered once found), else the default language.
const JsonValue& CurrentLanguage();
// The first language object whose "About"/"Name" is a string, else the last root member.
const JsonValue& DefaultLanguageIndex();
// Forgets a remembered choice; used when the record that held it is discarded.
void ForgetChosenLanguage();

}  // namespace fetchling::frame
