// File-system services with the behaviour of their Windows counterparts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fetchling::platform {

struct FileAttributes {
  bool directory = false;
  // Every write bit clear, as Windows shows such a file (even to an administrator).
  bool readOnly = false;
};

struct FileAttributesResult {
  std::optional<FileAttributes> attributes;  // empty when they cannot be read
  std::uint32_t error = 0;                   // Windows code: 2 missing file, 3 missing folder
};

// Paths are UTF-8; both '/' and '\\' separate folders.
// The path with every '\\' turned into '/'.
std::string NativePath(const std::string& path);
FileAttributesResult GetFileAttributes(const std::string& path);
bool FileExists(const std::string& path);
// The write-access test as Windows answers it: false for a file whose write bits are all clear,
// even for root, and for a file the caller may not write.
bool IsWritable(const std::string& path);
// Deletes a file; 0 on success, otherwise the Windows code (2 missing file, 3 missing folder).
std::uint32_t DeleteFile(const std::string& path);
// The whole of a regular file as raw bytes; nothing when it cannot be opened or read, or is a
// folder, a named pipe or a device (never waited on).
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace fetchling::platform
