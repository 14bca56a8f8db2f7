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

}  // namespace fetchling::text
