#include "platform/files.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/system_error.hpp"

namespace fetchling::platform {

std::string NativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

namespace {

// The Windows code for a path that does not exist: 3 when a folder on the way is missing.
std::uint32_t MissingPathError(const std::string& native) {
  const std::size_t slash = native.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return kErrorFileNotFound;
  struct stat folder {};
  const std::string parent = native.substr(0, slash);
  if (stat(parent.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) return kErrorFileNotFound;
  return kErrorPathNotFound;
}

}  // namespace

FileAttributesResult GetFileAttributes(const std::string& path) {
  FileAttributesResult result;
  const std::string native = NativePath(path);
  struct stat status {};
  if (native.empty() || stat(native.c_str(), &status) != 0) {
    const int error = native.empty() ? ENOENT : errno;
    result.error = error == ENOENT ? MissingPathError(native) : SystemErrorFromErrno(error);
    return result;
  }
  FileAttributes attributes;
  attributes.directory = S_ISDIR(status.st_mode);
  attributes.readOnly = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  result.attributes = attributes;
  return result;
}

bool FileExists(const std::string& path) {
  return GetFileAttributes(path).attributes.has_value();
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const FileAttributesResult found = GetFileAttributes(path);
  if (!found.attributes || found.attributes->directory) return std::nullopt;
  std::ifstream file(NativePath(path), std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return bytes;
}

}  // namespace fetchling::platform
