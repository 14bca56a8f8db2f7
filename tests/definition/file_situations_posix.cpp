#include <filesystem>

#include "file_situations.hpp"

namespace fetchling_test {

// A symbolic link: the library's real file lies elsewhere.
void LinkLibrary(const std::filesystem::path& library, const std::filesystem::path& link) {
  std::filesystem::create_symlink(library, link);
}

// A link to itself: reading its attributes fails with a loop, even for root.
UnreadableAttributes::UnreadableAttributes(const std::filesystem::path& path) {
  std::filesystem::create_symlink(path.filename(), path);
}

}  // namespace fetchling_test
