// Loading the plug-in library and finding its exports, as the host does: dlopen on POSIX
// systems, LoadLibraryW on Windows. Loading throws std::runtime_error with the system's reason.
#pragma once

#include <string>

namespace fusion_host {

// The library stays loaded for the life of the process.
void* LoadPluginLibrary(const std::string& path);
// The export, or null when the library has none of that name.
void* FindExport(void* library, const char* name);

}  // namespace fusion_host
