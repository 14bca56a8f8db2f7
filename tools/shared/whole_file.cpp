#include "shared/whole_file.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fetchling::tools {

std::string ReadWholeFile(const std::string& path, const std::string& what) {
  if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("no " + what + " " + path);
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

}  // namespace fetchling::tools
