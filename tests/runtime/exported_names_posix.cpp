/*
 * Runs nm on the built library through a pipe and gathers the last word of each output line into a
 * set.
 */
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "exported_names.hpp"

namespace fetchling_test {

// The dynamic symbols the library defines, as nm lists them.
std::set<std::string> ExportedNames() {
  const std::string command = std::string("nm -D --defined-only ") + FETCHLING_LIBRARY_PATH;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  if (pipe == nullptr) throw std::runtime_error("cannot run nm");
  std::set<std::string> names;
  std::array<char, 512> line{};
  while (std::fgets(line.data(), line.size(), pipe.get()) != nullptr) {
    std::string text(line.data());
    text.erase(text.find_last_not_of("\r\n") + 1);
    // "0000000000001139 T GetInfos" gives "GetInfos". Without a space, npos + 1 wraps to 0 and the
    // whole line is kept.
    names.insert(text.substr(text.find_last_of(' ') + 1));
  }
  return names;
}

}  // namespace fetchling_test
