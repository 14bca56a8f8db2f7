/*
 * Copies the library into a temp folder at construction but loads it at the first Load call, so a
 * test can place files beside the copy in between.
 */
#include "support/plugin_copy.hpp"

#include <fstream>
#include <iterator>

namespace fetchling_test {

PluginCopy::PluginCopy(const std::string& subfolder) {
  library_ = folder_.Path() / subfolder / "Fetchling.mfx";
  std::filesystem::create_directories(library_.parent_path());
  std::filesystem::copy_file(FETCHLING_LIBRARY_PATH, library_);
}

fusion_host::Plugin& PluginCopy::Load() {
  // Later calls return the same plug-in and do not load again.
  if (!plugin_) plugin_ = std::make_unique<fusion_host::Plugin>(library_.string());
  return *plugin_;
}

std::string OwnDefinition() {
  // Read from the source tree; a file that cannot be opened gives an empty string.
  std::ifstream file(std::string(FETCHLING_SOURCE_DIR) + "/resources/Fetchling.json");
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace fetchling_test
