// What the benchmarks share: the plug-in they measure and ASCII text as the host's UTF-16.
#pragma once

#include <cstdlib>
#include <string>

#include "fusion_host/plugin.hpp"

namespace fetchling_bench {

// The plug-in built beside the benchmark, or the build that FETCHLING_PLUGIN=PATH names, to
// compare two builds.
inline const char* PluginPath() {
  const char* const other = std::getenv("FETCHLING_PLUGIN");
  return other != nullptr ? other : FETCHLING_LIBRARY_PATH;
}

// Loaded and initialised once, for the whole program.
inline fusion_host::Plugin& SharedPlugin() {
  static fusion_host::Plugin plugin(PluginPath());
  static const int initialized = plugin.Initialize();
  (void)initialized;
  return plugin;
}

inline std::u16string Wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace fetchling_bench
