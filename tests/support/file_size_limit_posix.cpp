#include <sys/resource.h>

#include <csignal>

#include "file_size_limit.hpp"

namespace fetchling_test {

// A write past the limit fails with EFBIG, which reads as a full disk, once the signal the system
// sends for it is ignored.
FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  before_ = limit.rlim_cur;
  limit.rlim_cur = bytes;
  std::signal(SIGXFSZ, SIG_IGN);
  set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (!set_) return;
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = before_;
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace fetchling_test
