#include <io.h>
#include <windows.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "platform/device_path_win32.hpp"
#include "platform/files.hpp"
#include "platform/system_error.hpp"
#include "platform/wide_text_win32.hpp"

// windows.h names the system's GetFileAttributes and DeleteFile as macros; these are the layer's.
#undef GetFileAttributes
#undef DeleteFile

namespace fetchling::platform {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

}  // namespace

std::string NativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  return native;
}

FileAttributesResult GetFileAttributes(const std::string& path) {
  FileAttributesResult result;
  if (path.empty()) {
    result.error = kErrorPathNotFound;
    return result;
  }
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    result.error = GetLastError();
    return result;
  }
  FileAttributes found;
  found.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  found.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  result.attributes = found;
  return result;
}

bool IsWritable(const std::string& path) {
  constexpr int kWriteAccess = 2;
  return _waccess(WidePath(path).c_str(), kWriteAccess) == 0;
}

std::uint32_t DeleteFile(const std::string& path) {
  if (path.empty()) return kErrorPathNotFound;
  return DeleteFileW(WidePath(path).c_str()) ? std::uint32_t(kErrorSuccess) : GetLastError();
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const std::wstring wide = WidePath(path);
  // Never a pipe or a device: opening one could wait. A folder does not open without backup
  // semantics; the kind of what opened is asked of the handle itself too, so nothing but a file
  // on a disk is read from.
  if (wide.empty() || NamesDevice(wide)) return std::nullopt;
  const HANDLE opened = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
  const OwnedHandle file(opened);
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  std::string bytes;
  std::vector<char> block(64 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), block.data(), DWORD(block.size()), &got, nullptr)) {
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(block.data(), got);
  }
}

}  // namespace fetchling::platform
