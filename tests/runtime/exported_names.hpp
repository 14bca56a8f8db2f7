// The names the built library exports, as the system's loader sees them.
#pragma once

#include <set>
#include <string>

namespace fetchling_test {

std::set<std::string> ExportedNames();

}  // namespace fetchling_test
