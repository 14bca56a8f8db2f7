// The library's own module handle, as the loader gave it to the entry routine.
#pragma once

#include <windows.h>

namespace fetchling::platform {

HMODULE LibraryModule();

}  // namespace fetchling::platform
