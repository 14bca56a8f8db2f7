#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/file.hpp"
#include "platform/files.hpp"
#include "platform/system_error.hpp"

namespace fetchling::platform {

struct FileOpening {
  static File Adopt(int descriptor) { return File(descriptor); }
};

namespace {

// The Windows code for a failed open or creation: 3 when a folder on the way is missing.
std::uint32_t OpenError(int error, const std::string& native) {
  if (error != ENOENT) return SystemErrorFromErrno(error);
  const FileAttributesResult found = GetFileAttributes(native);
  return found.error == kErrorSuccess ? kErrorFileNotFound : found.error;
}

}  // namespace

File::~File() {
  Close();
}

File::File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

std::uint32_t File::Write(const void* bytes, std::size_t count) {
  if (descriptor_ < 0) return kErrorAccessDenied;
  const auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t written = ::write(descriptor_, next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return SystemErrorFromErrno(errno);
    }
    next += written;
    count -= static_cast<std::size_t>(written);
  }
  return kErrorSuccess;
}

std::uint32_t File::Close() {
  if (descriptor_ < 0) return kErrorSuccess;
  const int closed = ::close(std::exchange(descriptor_, -1));
  return closed == 0 ? kErrorSuccess : SystemErrorFromErrno(errno);
}

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  const std::string native = NativePath(path);
  return !native.empty() && ::stat(native.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

CreatedFile CreateFileBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const std::string native = NativePath(target);
  CreatedFile created;
  // Names already taken are skipped; a few tries are plenty since each name is new.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u.part", static_cast<long>(::getpid()),
                  counter.fetch_add(1));
    const std::string candidate = native + suffix;
    const int descriptor =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      created.file = FileOpening::Adopt(descriptor);
      created.path = candidate;
      created.error = kErrorSuccess;
      return created;
    }
    if (errno != EEXIST) {
      created.error = OpenError(errno, candidate);
      return created;
    }
  }
  created.error = SystemErrorFromErrno(EEXIST);
  return created;
}

CreatedFile OpenFileAt(const std::string& path, bool append) {
  const std::string native = NativePath(path);
  CreatedFile opened;
  // Not blocking on a named pipe, and not following a link: what is there must be our own file.
  const int descriptor = ::open(native.c_str(),
                                O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK |
                                    O_NOFOLLOW | (append ? O_APPEND : O_TRUNC),
                                0666);
  if (descriptor < 0) {
    opened.error = OpenError(errno, native);
    return opened;
  }
  File file = FileOpening::Adopt(descriptor);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    opened.error = kErrorAccessDenied;
    return opened;
  }
  opened.file = std::move(file);
  opened.path = native;
  opened.error = kErrorSuccess;
  return opened;
}

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  struct stat status {};
  const std::string native = NativePath(path);
  if (native.empty() || ::lstat(native.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

std::uint32_t ReplaceFile(const std::string& from, const std::string& to) {
  if (::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0) return kErrorSuccess;
  return OpenError(errno, NativePath(to));
}

}  // namespace fetchling::platform
