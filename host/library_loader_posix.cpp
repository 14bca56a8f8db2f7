/*
 * Opens the plug-in with dlopen and finds its exports with dlsym.
 */
#include <dlfcn.h>

#include <stdexcept>

#include "library_loader.hpp"

namespace fusion_host {

void* LoadPluginLibrary(const std::string& path) {
  // RTLD_NOW makes an unresolved function fail here instead of at its first call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    throw std::runtime_error(std::string("cannot load plug-in: ") + dlerror());
  }
  return library;
}

void* FindExport(void* library, const char* name) {
  return dlsym(library, name);
}

}  // namespace fusion_host
