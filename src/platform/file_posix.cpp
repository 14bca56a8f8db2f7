/*
 * Implements the file layer on POSIX descriptors, turning errno values into the Windows codes that
 * callers expect. The opening functions wrap a new descriptor in a File at once, so each early
 * return closes it. Functions that open an existing path then check the kind of the opened
 * descriptor, while the size and stamp queries look at the path without opening it. Reads carry
 * their own offset; writes go on from the descriptor's position.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file.hpp"
#include "platform/file_creation.hpp"
#include "platform/files.hpp"
#include "platform/system_error.hpp"

namespace fetchling::platform {

// The friend that File names: it reaches the private constructor, and the File it returns owns the
// descriptor.
struct FileOpening {
  static File Adopt(int descriptor) { return File(descriptor); }
};

namespace {

// The Windows code for a failed open or creation: 3 when a folder on the way is missing.
std::uint32_t OpenError(int error, const std::string& native) {
  // ENOENT stands for a missing file and a missing folder alike, so only that case needs the
  // second look at the path.
  if (error != ENOENT) return SystemErrorFromErrno(error);
  const FileAttributesResult found = GetFileAttributes(native);
  return found.error == kErrorSuccess ? kErrorFileNotFound : found.error;
}

}  // namespace

std::uint32_t File::Write(const void* bytes, std::size_t count) {
  if (!IsOpen()) return kErrorAccessDenied;
  const auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    // The system may take fewer bytes than asked: if 4 of 10 are written, the next round starts 4
    // further on with 6 left.
    const ssize_t written = ::write(static_cast<int>(handle_), next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return SystemErrorFromErrno(errno);
    }
    next += written;
    count -= static_cast<std::size_t>(written);
  }
  return kErrorSuccess;
}

std::optional<std::size_t> File::ReadAt(std::uint64_t offset, void* bytes, std::size_t count) {
  if (!IsOpen()) return std::nullopt;
  auto* next = static_cast<char*>(bytes);
  std::size_t read = 0;
  while (read < count) {
    // A short read is not the end; only 0 is. Asking for 100 bytes at offset 950 of a 1000-byte
    // file reads 50, then 0, and returns 50.
    const ssize_t got = ::pread(static_cast<int>(handle_), next + read, count - read,
                                static_cast<off_t>(offset + read));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    read += static_cast<std::size_t>(got);
  }
  return read;
}

std::optional<std::uint64_t> File::Size() const {
  if (!IsOpen()) return std::nullopt;
  // This moves the descriptor's position to the end, which ReadAt does not notice because pread
  // ignores it.
  const off_t end = ::lseek(static_cast<int>(handle_), 0, SEEK_END);
  if (end < 0) return std::nullopt;
  return static_cast<std::uint64_t>(end);
}

std::uint32_t File::Close() {
  if (!IsOpen()) return kErrorSuccess;
  // The handle is cleared before the result is known, so a failed close is never repeated on a
  // number that another thread may have been given since.
  const int closed = ::close(static_cast<int>(std::exchange(handle_, kClosed)));
  return closed == 0 ? kErrorSuccess : SystemErrorFromErrno(errno);
}

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  const std::string native = NativePath(path);
  // stat follows links, so a link to a regular file passes here, unlike in RegularFileSize.
  return !native.empty() && ::stat(native.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool NamesDeviceOrPipe(const std::string&) {
  return false;
}

NewFileTry CreateNewFile(const std::string& nativePath, FileReaders readers) {
  NewFileTry made;
  // The process's umask can still take permissions away from either mode.
  const mode_t mode = readers == FileReaders::OwnerOnly ? 0600 : 0666;
  const int descriptor =
      ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
  if (descriptor >= 0) {
    made.file = FileOpening::Adopt(descriptor);
  } else {
    // O_EXCL makes the test for an existing name and the creation one step; EEXIST is what lets
    // CreateFileBeside try another name.
    made.nameTaken = errno == EEXIST;
    made.error = made.nameTaken ? SystemErrorFromErrno(errno) : OpenError(errno, nativePath);
  }
  return made;
}

unsigned long ProcessId() {
  return static_cast<unsigned long>(::getpid());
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
  // Asked of the descriptor rather than the path, so the file checked is the one written even if
  // the path changes meanwhile.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    opened.error = kErrorAccessDenied;
    return opened;
  }
  opened.file = std::move(file);
  opened.path = native;
  opened.error = kErrorSuccess;
  return opened;
}

File OpenFileToRead(const std::string& path) {
  const std::string native = NativePath(path);
  if (native.empty()) return File();
  // Not blocking: a named pipe opens at once, and is then refused by the kind of the opened file.
  const int descriptor = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return File();
  File file = FileOpening::Adopt(descriptor);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return File();
  return file;
}

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  struct stat status {};
  const std::string native = NativePath(path);
  // lstat does not follow a link, so a link counts as no file, in line with O_NOFOLLOW in
  // OpenFileAt.
  if (native.empty() || ::lstat(native.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<FileStamp> RegularFileStamp(const std::string& path) {
  struct stat status {};
  const std::string native = NativePath(path);
  if (native.empty() || ::lstat(native.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  // Seconds and nanoseconds join into one number: 2 s and 5 ns give 2000000005.
  constexpr std::int64_t kNanoseconds = 1000000000;
  return FileStamp{
      static_cast<std::uint64_t>(status.st_size),
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNanoseconds + status.st_mtim.tv_nsec};
}

std::uint32_t ReplaceFile(const std::string& from, const std::string& to) {
  // rename replaces in one step but only within one file system, which a source in the target's
  // own folder normally satisfies.
  if (::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0) return kErrorSuccess;
  // The path examined is the target's: when the source is missing but the target exists, the
  // answer is kErrorFileNotFound.
  return OpenError(errno, NativePath(to));
}

}  // namespace fetchling::platform
