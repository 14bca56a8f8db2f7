#include "shared/loaded_plugin.hpp"

#include <stdexcept>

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
  return FETCHLING_LIBRARY_PATH;
}

}  // namespace fetchling::tools
