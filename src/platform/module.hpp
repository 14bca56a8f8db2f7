// Paths of the library itself and of the host program that loaded it.
#pragma once

#include <string>

namespace fetchling::platform {

// Notes which module this library is; called once when the library is attached, with the handle
// the loader gave on Windows (null elsewhere, where the library finds itself by an address).
void RememberModule(void* moduleHandle);
// The library's full path (UTF-8).
const std::string& ModulePath();
// The host program's full path (UTF-8).
std::string HostProgramPath();
// String `id` of the host program's string table; empty when it has none.
std::u16string HostProgramString(unsigned id);

}  // namespace fetchling::platform
