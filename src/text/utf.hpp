// Conversions between UTF-8 and UTF-16 for texts that cross the host boundary (definition
// document texts, file paths, library messages). Malformed input becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace fetchling::text {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Widens ASCII (or Latin-1) text byte by byte.
std::u16string Widen(std::string_view narrow);

}  // namespace fetchling::text
