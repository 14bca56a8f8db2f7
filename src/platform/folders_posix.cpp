/*
 * Lists, creates and copies through POSIX calls and the standard library, after turning each
 * path's separators into '/'. Whether something is a folder is asked of GetFileAttributes, which
 * follows links, so a link to a folder counts as one.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/files.hpp"
#include "platform/folders.hpp"

namespace fetchling::platform {

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) {
  const std::string native = NativePath(folder);
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(native.c_str()), &closedir);
  if (!listing) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (const dirent* entry = readdir(listing.get())) {
    FolderEntry found;
    // The name is copied at once, as the next readdir may overwrite the entry.
    found.name = entry->d_name;
    const FileAttributesResult attributes = GetFileAttributes(native + "/" + found.name);
    // An entry whose attributes cannot be read, such as a dangling link, is still listed, as no
    // folder.
    found.directory = attributes.attributes && attributes.attributes->directory;
    entries.push_back(std::move(found));
  }
  return entries;
}

bool CreateFolder(const std::string& folder) {
  const std::string native = NativePath(folder);
  if (mkdir(native.c_str(), 0777) == 0) return true;
  // A plain file of that name gives EEXIST too, so the kind is checked before reporting success.
  if (errno != EEXIST) return false;
  const FileAttributesResult existing = GetFileAttributes(native);
  return existing.attributes && existing.attributes->directory;
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  std::error_code error;
  // With the error_code overload a failed copy returns false instead of throwing.
  return std::filesystem::copy_file(NativePath(from), NativePath(to),
                                    std::filesystem::copy_options::overwrite_existing, error);
}

}  // namespace fetchling::platform
