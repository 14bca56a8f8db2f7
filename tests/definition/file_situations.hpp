// Situations on disk that each system makes its own way.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace fetchling_test {

// Makes `link` a second name of the library file `library`, of the kind a host may load it through.
void LinkLibrary(const std::filesystem::path& library, const std::filesystem::path& link);

// A file at `path` whose attributes the system refuses to read, for as long as the object lives.
class UnreadableAttributes {
 public:
  explicit UnreadableAttributes(const std::filesystem::path& path);

  // Empty when the file is in place; otherwise why this system cannot make one.
  const std::string& Unavailable() const { return unavailable_; }

 private:
  std::shared_ptr<void> held_;  // what keeps the file in that state
  std::string unavailable_;
};

}  // namespace fetchling_test
