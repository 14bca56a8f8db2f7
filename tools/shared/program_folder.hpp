// The folder that holds the running program, so that a program handed out with the plug-in
// beside it finds that copy wherever it is unpacked.
#pragma once

#include <string>

namespace fetchling::tools {

// The folder's path in UTF-8, without a final separator; empty when the system will not say.
std::string ProgramFolder();

}  // namespace fetchling::tools
