/*
 * Loads the plug-in from a UTF-8 path through the wide-character API and looks up its exports by
 * name.
 */
#include <windows.h>

#include <stdexcept>
#include <string>

#include "library_loader.hpp"

namespace fusion_host {

void* LoadPluginLibrary(const std::string& path) {
  // This call only measures. The length leaves out the terminator, so `size` counts characters
  // alone; the wstring supplies the closing zero.
  const int size = MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
  std::wstring wide(std::size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), wide.data(), size);
  const HMODULE library = LoadLibraryW(wide.c_str());
  if (library == nullptr) {
    throw std::runtime_error("cannot load plug-in: " + path + " (error " +
                             std::to_string(GetLastError()) + ")");
  }
  return reinterpret_cast<void*>(library);
}

void* FindExport(void* library, const char* name) {
  // GetProcAddress hands every export back as a FARPROC; the caller knows its real type.
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace fusion_host
