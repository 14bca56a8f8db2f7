/*
 * Keeps the plug-in in function-local statics, so the first call loads it and later calls reuse
 * it.
 */
#include "support/own_plugin.hpp"

#include <stdexcept>

namespace fetchling_test {

fusion_host::Plugin& OwnPlugin() {
  static fusion_host::Plugin plugin(FETCHLING_LIBRARY_PATH);
  // Runs once even when it fails, so each later call throws as well.
  static const bool initialized = plugin.Initialize() == 0;
  if (!initialized) throw std::runtime_error("the plug-in did not initialise");
  return plugin;
}

}  // namespace fetchling_test
