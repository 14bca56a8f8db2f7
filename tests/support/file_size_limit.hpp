// A limit on the size of the files this process writes, for tests of a write that fails part way
// through a file, as on a full disk. Lifted again when the object goes.
#pragma once

#include <cstdint>

namespace fetchling_test {

class FileSizeLimit {
 public:
  // Where the system has no such limit (Windows), nothing is limited and Set() is false.
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Set() const { return set_; }

 private:
  bool set_ = false;
  std::uint64_t before_ = 0;
};

}  // namespace fetchling_test
