#include <windows.h>

#include <stdexcept>
#include <string>

#include "library_resources.hpp"
#include "platform/module.hpp"

namespace fetchling_test {

// The resources are compiled into the library file, which the platform layer reads through the
// module it was told of: the built library, loaded for its resources only, for the program's life.
void UseBuiltLibraryResources() {
  static const HMODULE library = [] {
    const std::string path = FETCHLING_LIBRARY_PATH;
    const HMODULE loaded = LoadLibraryExW(std::wstring(path.begin(), path.end()).c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE);
    if (loaded == nullptr) throw std::runtime_error("cannot load " + path);
    return loaded;
  }();
  fetchling::platform::RememberModule(library);
}

}  // namespace fetchling_test
