// Paths that Windows opens as a device or a pipe rather than a file. Used by the *_win32.cpp files
// only.
#pragma once

#include <string>

namespace fetchling::platform {

// True for a path in the "\\.\" namespace (pipes, devices), and for one that the system turns
// into such a path: an old device name (NUL, CON, COM1, ...) in any folder, with an extension on
// older systems. Nothing is opened; opening one could wait, or act on the device.
bool NamesDevice(const std::wstring& widePath);

}  // namespace fetchling::platform
