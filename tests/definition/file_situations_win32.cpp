#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "file_situations.hpp"

namespace fetchling_test {

// A hard link: a symbolic link needs a privilege that a game's user rarely holds, and Wine makes
// none.
void LinkLibrary(const std::filesystem::path& library, const std::filesystem::path& link) {
  std::filesystem::create_hard_link(library, link);
}

// A file marked for deletion while a handle keeps it: until the handle closes, its name stays
// and Windows refuses every opening, the one that reads its attributes too (access denied).
// The disposition is set through the handle, not by DeleteFileW, which on newer Windows takes
// the name away at once.
UnreadableAttributes::UnreadableAttributes(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path.string());
  held_ = std::shared_ptr<void>(file, &CloseHandle);
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
    throw std::runtime_error("cannot mark " + path.string() + " for deletion");
  }
  if (GetFileAttributesW(path.wstring().c_str()) != INVALID_FILE_ATTRIBUTES) {
    unavailable_ =
        "this system reads the attributes of a file marked for deletion (Wine does; Windows "
        "refuses them), and has no other file whose attributes cannot be read";
  }
}

}  // namespace fetchling_test
