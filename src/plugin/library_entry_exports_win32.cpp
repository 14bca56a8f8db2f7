// The library's entry routine: the loader hands it the module handle, kept for the library's
// resources and file name. It answers true for every reason.
#include <windows.h>

#include "platform/module.hpp"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) fetchling::platform::RememberModule(module);
  return TRUE;
}
