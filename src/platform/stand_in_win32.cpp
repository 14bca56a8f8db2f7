#include <windows.h>
// psapi.h needs the types of windows.h.
#include <psapi.h>

#include <algorithm>
#include <vector>

#include "platform/stand_in.hpp"

namespace fetchling::platform {

const fusion::StandInSystem* StandIn() {
  // Every module of the process is asked, as dlsym(RTLD_DEFAULT) asks elsewhere: the stand-in
  // may be the program itself or a library it loaded, before or after the plug-in.
  const HANDLE process = GetCurrentProcess();
  std::vector<HMODULE> modules(64);
  DWORD needed = 0;
  while (K32EnumProcessModules(process, modules.data(), DWORD(modules.size() * sizeof(HMODULE)),
                               &needed) &&
         needed > modules.size() * sizeof(HMODULE)) {
    modules.resize(needed / sizeof(HMODULE));
  }
  modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
  for (HMODULE module : modules) {
    const FARPROC symbol = GetProcAddress(module, fusion::kStandInSystemSymbol);
    if (symbol != nullptr) {
      // GetProcAddress hands every export back as a FARPROC; this one is the stand-in's.
      return reinterpret_cast<fusion::StandInSystemFn>(reinterpret_cast<void*>(symbol))();
    }
  }
  return nullptr;
}

}  // namespace fetchling::platform
