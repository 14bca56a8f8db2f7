// What a path can name besides regular files, folders and nothing, as each system has it: a named
// pipe that no one writes to, and devices. Made for one test and taken away after it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace fetchling_test {

class SpecialFiles {
 public:
  explicit SpecialFiles(const TempFolder& folder);

  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
  std::shared_ptr<void> held_;  // keeps the pipe open where the system needs that
};

// A file that passes for a regular one but cannot tell its size; Windows has none.
std::optional<std::string> SizelessFile();

}  // namespace fetchling_test
