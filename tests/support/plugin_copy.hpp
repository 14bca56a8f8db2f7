// A copy of the built plug-in in a folder of its own, loaded fresh: its definition is loaded
// anew, and files placed beside it are found as the host's users would place them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "fusion_host/plugin.hpp"
#include "support/temp_folder.hpp"

namespace fetchling_test {

class PluginCopy {
 public:
  // The library is copied to `<folder>/<subfolder>/Fetchling.mfx`.
  explicit PluginCopy(const std::string& subfolder = "Extensions");

  const TempFolder& Folder() const { return folder_; }
  std::filesystem::path LibraryFolder() const { return library_.parent_path(); }
  // Loads the copy; the files it should find must be in place before.
  fusion_host::Plugin& Load();

 private:
  TempFolder folder_;
  std::filesystem::path library_;
  std::unique_ptr<fusion_host::Plugin> plugin_;
};

// The definition document the library carries, as text.
std::string OwnDefinition();

}  // namespace fetchling_test
