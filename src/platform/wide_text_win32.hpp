// The Windows side of the platform layer's UTF-8 texts and paths: UTF-16 wchar_t for the
// system's wide calls, and back. Used by the *_win32.cpp files only.
#pragma once

#include <string>
#include <string_view>

namespace fetchling::platform {

std::wstring Wide(std::string_view utf8);
std::wstring Wide(std::u16string_view utf16);
std::string Utf8(std::wstring_view wide);
// A path for the system's wide calls: '/' becomes '\\'.
std::wstring WidePath(std::string_view utf8Path);

}  // namespace fetchling::platform
