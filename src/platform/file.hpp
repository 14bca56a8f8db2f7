// The file a download is written to or an upload is read from, and the tests of what a path names.
// Only regular files are read or sent: a named pipe or a device would block the opening thread or
// never end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fetchling::platform {

// An open file; closed when the object goes.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // A descriptor on POSIX systems, a HANDLE on Windows; -1 is "none" on both.
  using NativeHandle = std::intptr_t;
  static constexpr NativeHandle kClosed = -1;

  bool IsOpen() const { return handle_ != kClosed; }
  // Writes everything; 0, or the Windows code of the failure.
  std::uint32_t Write(const void* bytes, std::size_t count);
  // Reads up to `count` bytes from `offset`, as many as there are before the end; nothing on a
  // failure. Never moves a position of the file's own, so readers need not agree on one.
  std::optional<std::size_t> ReadAt(std::uint64_t offset, void* bytes, std::size_t count);
  // Where the file ends; nothing for a file that cannot tell (the system's own under /proc pass
  // for regular files, but have no end to seek to and show a size of 0).
  std::optional<std::uint64_t> Size() const;
  // 0, or the Windows code of the failure.
  std::uint32_t Close();

 private:
  friend struct FileOpening;
  explicit File(NativeHandle handle) : handle_(handle) {}

  NativeHandle handle_ = kClosed;
};

struct CreatedFile {
  File file;                // not open on failure
  std::string path;         // the file's name, empty on failure
  std::uint32_t error = 0;  // Windows code: 3 when the folder is missing
};

// Paths are UTF-8; both '/' and '\\' separate folders.
// True when `path` names a regular file. Never opens it: opening a named pipe waits for a writer.
bool IsRegularFile(const std::string& path);
// True when `path` names a device or a pipe that the system opens without its being a file that
// exists in a folder (Windows: "\\.\" paths and the old device names, for which nothing reads as
// existing). On POSIX every device and pipe is in the file tree, so this is false there.
bool NamesDeviceOrPipe(const std::string& path);
// Who may read a new file besides its owner: on POSIX a private one is made with mode 0600 (a
// file of secrets, such as cookies); on Windows both inherit the folder's permissions.
enum class FileReaders { Anyone, OwnerOnly };
// Creates a new, empty file in the folder of `target` with a name of its own, made from the
// target's name; for a download that replaces the target only once it is complete.
CreatedFile CreateFileBeside(const std::string& target, FileReaders readers = FileReaders::Anyone);
// Opens the file at `path` itself for writing, creating it when missing: after its last byte
// (`append`), or emptied. Only a regular file is opened; a link there is not written through. For a
// download that continues a partial file of its own.
CreatedFile OpenFileAt(const std::string& path, bool append);
// The size of the regular file at `path`; nothing when there is none (or something else is there).
std::optional<std::uint64_t> RegularFileSize(const std::string& path);
// A regular file's size and the time it was last written, in the system's own units (POSIX:
// nanoseconds; Windows: 100 ns ticks): what shows that a file changed since it was seen.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const FileStamp& other) const {
    return size == other.size && modified == other.modified;
  }
};
// Nothing when there is no regular file at `path`.
std::optional<FileStamp> RegularFileStamp(const std::string& path);
// Opens the regular file at `path` for reading; the file is not open when there is none there or
// when something else is. Another program may go on writing the file meanwhile.
File OpenFileToRead(const std::string& path);
// Moves `from` over `to`, replacing a file there at once (never leaving `to` missing); 0 or the
// Windows code of the failure.
std::uint32_t ReplaceFile(const std::string& from, const std::string& to);
// Writes `bytes` whole to a new file beside `target`, then moves it over the target, so that the
// target is the old file or the new one, never a part; 0 or the Windows code of the failure.
std::uint32_t ReplaceFileWhole(const std::string& target, const std::string& bytes,
                               FileReaders readers = FileReaders::Anyone);

}  // namespace fetchling::platform
