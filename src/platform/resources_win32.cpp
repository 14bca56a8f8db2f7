#include <windows.h>

#include "platform/library_module_win32.hpp"
#include "platform/resources.hpp"
#include "platform/wide_text_win32.hpp"

namespace fetchling::platform {

std::optional<ByteView> FindLibraryResource(std::string_view type, std::string_view name) {
  const std::wstring wideType = Wide(type);
  const std::wstring wideName = Wide(name);
  const HMODULE module = LibraryModule();
  // The system's own type of raw data is a number, not the name "RCDATA".
  const LPCWSTR resourceType = type == "RCDATA" ? MAKEINTRESOURCEW(10) : wideType.c_str();
  const HRSRC found = FindResourceW(module, wideName.c_str(), resourceType);
  if (found == nullptr) return std::nullopt;
  const HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return std::nullopt;
  return ByteView{static_cast<const unsigned char*>(bytes), SizeofResource(module, found)};
}

std::optional<std::u16string> LoadLibraryString(int id) {
  // A buffer size of 0 hands back a pointer to the text inside the library.
  const wchar_t* text = nullptr;
  const int length = LoadStringW(LibraryModule(), UINT(id), reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return std::nullopt;
  return std::u16string(text, text + length);
}

}  // namespace fetchling::platform
