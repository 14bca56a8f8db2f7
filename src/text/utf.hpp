// Conversion of UTF-16 texts from the host to UTF-8 (the host language number, file paths);
// lone surrogates become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace fetchling::text {

std::string Utf16ToUtf8(std::u16string_view utf16);
// Widens ASCII (or Latin-1) text byte by byte.
std::u16string Widen(std::string_view narrow);

}  // namespace fetchling::text
