#include <windows.h>

#include "support/under_wine.hpp"

namespace fetchling_test {

bool UnderWine() {
  // Wine's ntdll exports its version; Windows' does not.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool UnderI386Emulator() {
  // Wine hands the Unix environment to Windows programs.
  wchar_t value[8] = {};
  return UnderWine() && GetEnvironmentVariableW(L"FETCHLING_I386_EMULATED", value, 8) == 1 &&
         value[0] == L'1';
}

}  // namespace fetchling_test
