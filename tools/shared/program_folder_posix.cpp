#include <unistd.h>

#include <string>

#include "shared/program_folder.hpp"

namespace fetchling::tools {

std::string ProgramFolder() {
  // A long path grows the buffer until the name fits.
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (std::size_t(length) < buffer.size()) {
      buffer.resize(std::size_t(length));
      return buffer.substr(0, buffer.rfind('/'));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace fetchling::tools
