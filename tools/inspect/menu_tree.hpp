// An editor menu as indented lines: "25007 Run query" for a command, "-" for a separator,
// "[Parameters]" for a submenu with its items below it.
#pragma once

#include <ostream>
#include <string>

#include "fusion/host_formats.hpp"

namespace fetchling::tools {

void PrintMenu(std::ostream& out, fusion::MenuHandle menu, const std::string& indent);

}  // namespace fetchling::tools
