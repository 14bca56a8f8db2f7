#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/files.hpp"
#include "platform/system_error.hpp"

namespace fetchling::platform {
namespace {

// The Windows code for a path that does not exist: 3 when a folder on the way is missing, and
// for an empty path, as Windows answers one.
std::uint32_t MissingPathError(const std::string& native) {
  if (native.empty()) return kErrorPathNotFound;
  const std::size_t slash = native.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return kErrorFileNotFound;
  struct stat folder {};
  const std::string parent = native.substr(0, slash);
  if (stat(parent.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) return kErrorFileNotFound;
  return kErrorPathNotFound;
}

// Closes the descriptor when it goes.
struct Descriptor {
  int value;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (value >= 0) ::close(value);
  }
};

}  // namespace

std::string NativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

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

bool IsWritable(const std::string& path) {
  const FileAttributesResult found = GetFileAttributes(path);
  if (found.attributes && found.attributes->readOnly) return false;
  return access(NativePath(path).c_str(), W_OK) == 0;
}

std::uint32_t DeleteFile(const std::string& path) {
  const std::string native = NativePath(path);
  if (!native.empty() && unlink(native.c_str()) == 0) return kErrorSuccess;
  const int error = native.empty() ? ENOENT : errno;
  return error == ENOENT ? MissingPathError(native) : SystemErrorFromErrno(error);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const std::string native = NativePath(path);
  // Not blocking: a named pipe opens at once, and is then refused by its kind. The kind is asked
  // of the opened file itself, so a file swapped for a pipe meanwhile cannot block either.
  const Descriptor opened{::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  const int descriptor = opened.value;
  if (descriptor < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::string bytes;
  std::array<char, 64 * 1024> block;
  for (;;) {
    const ssize_t got = ::read(descriptor, block.data(), block.size());
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.append(block.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace fetchling::platform
