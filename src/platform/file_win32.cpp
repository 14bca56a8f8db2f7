#include <windows.h>

#include <utility>

#include "platform/device_path_win32.hpp"
#include "platform/file.hpp"
#include "platform/file_creation.hpp"
#include "platform/files.hpp"
#include "platform/system_error.hpp"
#include "platform/wide_text_win32.hpp"

// windows.h names the system's ReplaceFile as a macro; this is the layer's.
#undef ReplaceFile

namespace fetchling::platform {

struct FileOpening {
  static File Adopt(HANDLE handle) { return File(reinterpret_cast<File::NativeHandle>(handle)); }
};

namespace {

HANDLE HandleOf(File::NativeHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::uint32_t File::Write(const void* bytes, std::size_t count) {
  if (!IsOpen()) return kErrorAccessDenied;
  const auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    // WriteFile takes a DWORD count.
    const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(HandleOf(handle_), next, chunk, &written, nullptr)) return GetLastError();
    next += written;
    count -= written;
  }
  return kErrorSuccess;
}

std::optional<std::size_t> File::ReadAt(std::uint64_t offset, void* bytes, std::size_t count) {
  if (!IsOpen()) return std::nullopt;
  auto* next = static_cast<char*>(bytes);
  std::size_t read = 0;
  while (read < count) {
    // The offset goes with each read; ReadFile takes a DWORD count.
    const std::uint64_t at = offset + read;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t left = count - read;
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(HandleOf(handle_), next + read, chunk, &got, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return std::nullopt;
    }
    if (got == 0) break;
    read += got;
  }
  return read;
}

std::optional<std::uint64_t> File::Size() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !GetFileSizeEx(HandleOf(handle_), &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::uint32_t File::Close() {
  if (!IsOpen()) return kErrorSuccess;
  return CloseHandle(HandleOf(std::exchange(handle_, kClosed))) ? std::uint32_t(kErrorSuccess)
                                                                : GetLastError();
}

bool IsRegularFile(const std::string& path) {
  // A device's attributes would pass for a file's ("NUL" shows as an archived file).
  const std::wstring wide = WidePath(path);
  if (wide.empty() || NamesDevice(wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool NamesDeviceOrPipe(const std::string& path) {
  return NamesDevice(WidePath(path));
}

NewFileTry CreateNewFile(const std::string& nativePath, FileReaders) {
  NewFileTry made;
  const HANDLE handle = CreateFileW(WidePath(nativePath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    made.file = FileOpening::Adopt(handle);
  } else {
    made.error = GetLastError();
    made.nameTaken = made.error == ERROR_FILE_EXISTS || made.error == ERROR_ALREADY_EXISTS;
  }
  return made;
}

unsigned long ProcessId() {
  return GetCurrentProcessId();
}

CreatedFile OpenFileAt(const std::string& path, bool append) {
  CreatedFile opened;
  const std::string native = NativePath(path);
  const std::wstring wide = WidePath(native);
  // Never a pipe or a device: opening one could wait, and it is not a file to continue.
  if (wide.empty() || NamesDevice(wide)) {
    opened.error = kErrorAccessDenied;
    return opened;
  }
  // A link is opened as itself, not followed, and then refused below: only our own file is written.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    append ? OPEN_ALWAYS : CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    opened.error = GetLastError();
    return opened;
  }
  File file = FileOpening::Adopt(handle);
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    opened.error = kErrorAccessDenied;
    return opened;
  }
  if (append) {
    const LARGE_INTEGER none{};
    if (!SetFilePointerEx(handle, none, nullptr, FILE_END)) {
      opened.error = GetLastError();
      return opened;
    }
  }
  opened.file = std::move(file);
  opened.path = native;
  opened.error = kErrorSuccess;
  return opened;
}

File OpenFileToRead(const std::string& path) {
  const std::wstring wide = WidePath(NativePath(path));
  // Never a pipe or a device: opening one could wait. A folder does not open without backup
  // semantics. Shared as the library's file streams shared it: others may read and write.
  if (wide.empty() || NamesDevice(wide)) return File();
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return File();
  File file = FileOpening::Adopt(handle);
  if (GetFileType(handle) != FILE_TYPE_DISK) return File();
  return file;
}

namespace {

// The attributes of a regular file; nothing for a folder, a device, a link or nothing there.
std::optional<WIN32_FILE_ATTRIBUTE_DATA> RegularFileData(const std::string& path) {
  const std::wstring wide = WidePath(NativePath(path));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (wide.empty() || NamesDevice(wide) ||
      !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return std::nullopt;
  }
  return data;
}

}  // namespace

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  const std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = RegularFileData(path);
  if (!data) return std::nullopt;
  return (static_cast<std::uint64_t>(data->nFileSizeHigh) << 32) | data->nFileSizeLow;
}

std::optional<FileStamp> RegularFileStamp(const std::string& path) {
  const std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = RegularFileData(path);
  if (!data) return std::nullopt;
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(data->ftLastWriteTime.dwHighDateTime) << 32) |
      data->ftLastWriteTime.dwLowDateTime;
  return FileStamp{(static_cast<std::uint64_t>(data->nFileSizeHigh) << 32) | data->nFileSizeLow,
                   static_cast<std::int64_t>(ticks)};
}

std::uint32_t ReplaceFile(const std::string& from, const std::string& to) {
  // In one step, and on the disk before it returns.
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? std::uint32_t(kErrorSuccess)
             : GetLastError();
}

}  // namespace fetchling::platform
