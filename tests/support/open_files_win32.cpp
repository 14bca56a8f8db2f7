#include <windows.h>

#include "support/open_files.hpp"

namespace fetchling_test {

// No list of a process's handles by file: a file that someone holds open refuses to be opened
// with no sharing at all. In a test, that someone is this process.
bool HoldsOpen(const std::filesystem::path& file) {
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

int OpenFilesIn(const std::filesystem::path& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && HoldsOpen(entry.path())) ++count;
  }
  return count;
}

}  // namespace fetchling_test
