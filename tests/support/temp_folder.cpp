/*
 * Makes a randomly named folder under the system's temp directory and deletes it with its contents
 * on destruction. Write and Names work inside that folder, while ReadFile takes any path. Failing
 * to make the folder or to write a file throws, whereas clean-up ignores errors because a
 * destructor must not throw.
 */
#include "support/temp_folder.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fetchling_test {

TempFolder::TempFolder() {
  // A name no one holds yet: create_directory fails on a folder that exists. (mkdtemp is POSIX
  // only.)
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // A taken name or any other error moves on to a new random name; after 100 failures the
  // constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / ("fetchling-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a temp folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;  // a folder left behind in /tmp harms nothing
  // Give the owner full rights again first, since entries of a read-only folder could not be
  // removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(const std::string& relative,
                                        const std::string& contents) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << contents;
  // A failed open is caught here too, as it leaves the stream in a failed state.
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives the entries in no set order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace fetchling_test
