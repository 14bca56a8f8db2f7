#include "file_size_limit.hpp"

namespace fetchling_test {

// Windows limits no file's size for a process.
FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;

}  // namespace fetchling_test
