// A whole file read into memory as bytes, for the files that subcommands take by name.
#pragma once

#include <string>

namespace fetchling::tools {

// The bytes of the regular file at `path`; throws std::runtime_error naming `what` and the path
// when there is none or it cannot be read.
std::string ReadWholeFile(const std::string& path, const std::string& what);

}  // namespace fetchling::tools
