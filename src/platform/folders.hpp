// Folder services: listing a folder's entries, creating a folder, copying a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fetchling::platform {

struct FolderEntry {
  std::string name;  // without folder; "." and ".." are listed as the system lists them
  bool directory = false;
};

// Paths are UTF-8; both '/' and '\\' separate folders.
// Every entry of the folder (the pattern "*.*"), or nothing when it cannot be listed.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder);
// True when the folder was made or already exists.
bool CreateFolder(const std::string& folder);
// Copies a file, replacing a file of the same name; false when the copy fails.
bool CopyFileReplacing(const std::string& from, const std::string& to);

}  // namespace fetchling::platform
