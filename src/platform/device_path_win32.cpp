#include "platform/device_path_win32.hpp"

#include <windows.h>

namespace fetchling::platform {
namespace {

bool InDeviceNamespace(const std::wstring& path) {
  return path.rfind(L"\\\\.\\", 0) == 0;
}

}  // namespace

bool NamesDevice(const std::wstring& widePath) {
  if (InDeviceNamespace(widePath)) return true;
  // The system says what it would open: a device name comes back as "\\.\NUL" and the like.
  // Its rules differ between versions, so they are asked, not copied.
  const DWORD size = GetFullPathNameW(widePath.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(widePath.c_str(), size, full.data(), nullptr);
  return length > 0 && length < size && InDeviceNamespace(full);
}

}  // namespace fetchling::platform
