/*
 * Lists, creates and copies through the wide Windows calls, converting UTF-8 paths on the way in
 * and found names on the way out. A listing takes each entry's kind from the search data itself,
 * so no entry needs a second query.
 */
#include <windows.h>

#include <memory>
#include <type_traits>

#include "platform/folders.hpp"
#include "platform/wide_text_win32.hpp"

namespace fetchling::platform {
namespace {

// A search handle must be closed with FindClose, not CloseHandle.
struct SearchCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};
using Search = std::unique_ptr<std::remove_pointer_t<HANDLE>, SearchCloser>;

}  // namespace

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = WidePath(folder) + L"\\*.*";
  const HANDLE first = FindFirstFileW(pattern.c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) return std::nullopt;
  // Owned only after the check above: INVALID_HANDLE_VALUE is not null, so the pointer would try
  // to close it.
  const Search search(first);
  std::vector<FolderEntry> entries;
  // FindFirstFileW has already filled in the first entry, so it is stored before the next is asked
  // for.
  do {
    FolderEntry entry;
    entry.name = Utf8(found.cFileName);
    entry.directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries.push_back(std::move(entry));
  } while (FindNextFileW(search.get(), &found));
  return entries;
}

bool CreateFolder(const std::string& folder) {
  const std::wstring path = WidePath(folder);
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  // A file of the same name gives this error too, so the attributes decide.
  if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  return CopyFileW(WidePath(from).c_str(), WidePath(to).c_str(), FALSE) != 0;
}

}  // namespace fetchling::platform
