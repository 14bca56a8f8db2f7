/*
 * Takes a path, folder or file, as existing when its attributes can be read.
 */
#include "platform/files.hpp"

namespace fetchling::platform {

bool FileExists(const std::string& path) {
  return GetFileAttributes(path).attributes.has_value();
}

}  // namespace fetchling::platform
