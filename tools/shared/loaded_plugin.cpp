#include "shared/loaded_plugin.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "shared/program_folder.hpp"

namespace fetchling::tools {

std::unique_ptr<fusion_host::Plugin> LoadPlugin(const std::string& path) {
  auto plugin = std::make_unique<fusion_host::Plugin>(path);
  if (plugin->Initialize() != 0) throw std::runtime_error("the plug-in " + path + " did not load");
  return plugin;
}

Option PluginOption(std::string& path) {
  return Option{"--plugin", true, [&path](const std::string& value) { path = value; }};
}

std::string DefaultPluginPath() {
  // A package holds the library beside the program; a build folder has it where the build put it.
  const std::string builtPath = FETCHLING_LIBRARY_PATH;
  const std::string folder = ProgramFolder();
  if (folder.empty()) return builtPath;
  const std::filesystem::path beside =
      std::filesystem::u8path(folder) / std::filesystem::u8path(builtPath).filename();
  std::error_code error;
  return std::filesystem::is_regular_file(beside, error) ? beside.u8string() : builtPath;
}

}  // namespace fetchling::tools
