// The plug-in as the host loads it: the library beside this program (as a package has it), else
// the one its build made, or the one that --plugin names, opened and initialised.
#pragma once

#include <memory>
#include <string>

#include "fusion_host/plugin.hpp"
#include "shared/command_line.hpp"

namespace fetchling::tools {

// Loads and initialises the library at `path`; throws std::runtime_error when either fails.
std::unique_ptr<fusion_host::Plugin> LoadPlugin(const std::string& path);

// "--plugin PATH", with the default library in `path`.
Option PluginOption(std::string& path);
std::string DefaultPluginPath();

}  // namespace fetchling::tools
