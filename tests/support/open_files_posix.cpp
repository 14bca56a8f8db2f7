#include <functional>

#include "support/open_files.hpp"

namespace fetchling_test {
namespace {

// The kernel lists each open descriptor as a link to its file.
int CountOpen(const std::function<bool(const std::filesystem::path&)>& wanted) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;  // descriptors come and go while we look
    if (wanted(std::filesystem::read_symlink(entry.path(), ignored))) ++count;
  }
  return count;
}

}  // namespace

bool HoldsOpen(const std::filesystem::path& file) {
  return CountOpen([&file](const std::filesystem::path& open) { return open == file; }) > 0;
}

int OpenFilesIn(const std::filesystem::path& folder) {
  return CountOpen(
      [&folder](const std::filesystem::path& open) { return open.parent_path() == folder; });
}

}  // namespace fetchling_test
