// Conversions between UTF-8 and UTF-16 for texts that cross the host boundary: UTF-16 from the
// host (the host language number, file paths) and UTF-8 texts of the definition document shown
// in the editor. Lone surrogates and malformed UTF-8 become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace fetchling::text {

std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);
// Widens ASCII (or Latin-1) text byte by byte.
std::u16string Widen(std::string_view narrow);

// The halves of a UTF-16 surrogate pair: a high one comes first.
constexpr bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
constexpr bool IsSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace fetchling::text
