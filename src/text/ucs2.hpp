// UTF-8 made one UTF-16 code unit at a time, for the places that need bytes from game text
// (URL encoding, file extensions). Unlike real UTF-8, a surrogate pair becomes two three-byte
// sequences, and reading back turns every sequence into one code unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fetchling::text {

// Below 0x80 one byte, below 0x800 two, otherwise three; surrogate halves are not paired.
std::string Ucs2ToUtf8(std::u16string_view units);

// Every sequence (one to six bytes, overlong forms accepted) gives the low 16 bits of its value.
// Fails on a stray continuation byte, a broken or truncated sequence, or a value above 0x10FFFF.
std::optional<std::u16string> Utf8ToUcs2(std::string_view bytes);

}  // namespace fetchling::text
