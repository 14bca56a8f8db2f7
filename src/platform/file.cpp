/*
 * Holds the handling of files that is the same on each system: passing on and closing a handle,
 * and replacing a target by way of a new file next to it. ReplaceFileWhole gets that file from
 * CreateFileBeside, writes and closes it, then renames it over the target. A failure at one of
 * these steps skips the later ones and deletes the new file, so the old target stays.
 */
#include "platform/file.hpp"

#include <atomic>
#include <utility>

#include "platform/file_creation.hpp"
#include "platform/files.hpp"
#include "platform/system_error.hpp"

namespace fetchling::platform {

File::~File() {
  Close();
}

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kClosed);
  }
  return *this;
}

CreatedFile CreateFileBeside(const std::string& target, FileReaders readers) {
  static std::atomic<unsigned> counter{0};
  const std::string native = NativePath(target);
  CreatedFile created;
  // Names already taken are skipped; a few tries are plenty since each name is new.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For the native path "a.bin", process 41 and counter 7 this gives "a.bin.41-7.part"; the
    // atomic counter keeps threads apart.
    const std::string candidate = native + "." + std::to_string(ProcessId()) + "-" +
                                  std::to_string(counter.fetch_add(1)) + ".part";
    NewFileTry made = CreateNewFile(candidate, readers);
    created.error = made.error;
    if (made.file.IsOpen()) {
      created.file = std::move(made.file);
      created.path = candidate;
      created.error = kErrorSuccess;
      return created;
    }
    if (!made.nameTaken) return created;
  }
  return created;
}

std::uint32_t ReplaceFileWhole(const std::string& target, const std::string& bytes,
                               FileReaders readers) {
  CreatedFile created = CreateFileBeside(target, readers);
  if (!created.file.IsOpen()) return created.error;
  std::uint32_t error = created.file.Write(bytes.data(), bytes.size());
  // Closed even after a failed write, and before the rename, since closing can report a late write
  // error.
  const std::uint32_t closing = created.file.Close();
  if (error == kErrorSuccess) error = closing;
  if (error == kErrorSuccess) error = ReplaceFile(created.path, target);
  if (error != kErrorSuccess) DeleteFile(created.path);
  return error;
}

}  // namespace fetchling::platform
