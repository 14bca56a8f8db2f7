#include <sys/stat.h>

#include <stdexcept>

#include "pipes_and_devices.hpp"

namespace fetchling_test {

SpecialFiles::SpecialFiles(const TempFolder& folder)
    : paths_{folder.Path().string() + "/pipe", "/dev/zero", "/dev/null"} {
  if (mkfifo(paths_[0].c_str(), 0644) != 0) throw std::runtime_error("cannot make a pipe");
}

// The system's own files have no end to seek to and show a size of 0.
std::optional<std::string> SizelessFile() {
  return "/proc/self/status";
}

}  // namespace fetchling_test
