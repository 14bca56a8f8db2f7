#include "platform/wide_text_win32.hpp"

#include "text/utf.hpp"

namespace fetchling::platform {

std::wstring Wide(std::string_view utf8) {
  return Wide(text::Utf8ToUtf16(utf8));
}

std::wstring Wide(std::u16string_view utf16) {
  // wchar_t is a UTF-16 code unit on Windows: the same units, another type.
  return std::wstring(utf16.begin(), utf16.end());
}

std::string Utf8(std::wstring_view wide) {
  return text::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

std::wstring WidePath(std::string_view utf8Path) {
  std::wstring path = Wide(utf8Path);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace fetchling::platform
