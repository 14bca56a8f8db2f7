#include <dlfcn.h>

#include "platform/stand_in.hpp"

namespace fetchling::platform {

const fusion::StandInSystem* StandIn() {
  // Looked up on every call: cheap next to the services themselves, and a host may load its
  // stand-in after the plug-in.
  void* symbol = dlsym(RTLD_DEFAULT, fusion::kStandInSystemSymbol);
  if (symbol == nullptr) return nullptr;
  return reinterpret_cast<fusion::StandInSystemFn>(symbol)();
}

}  // namespace fetchling::platform
