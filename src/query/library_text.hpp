// Text at the boundary with the HTTP library. Its text (utility::string_t) is UTF-8 on Linux and
// UTF-16 wchar_t on Windows; its utf16string is char16_t on Linux and wchar_t on Windows. Every
// conversion between the object's UTF-16 and the library's text goes through here.
#pragma once

#include <cpprest/asyncrt_utils.h>
#include <cpprest/details/basic_types.h>

#include <exception>
#include <string>
#include <string_view>

namespace fetchling::query {

utility::string_t ToLibrary(std::u16string_view text);
// Invalid UTF-8 is read as Latin-1 rather than lost.
std::u16string FromLibrary(const utility::string_t& text);
// The library's own UTF-16 text, for its *_utf16string calls.
::utf16string ToLibraryUtf16(std::u16string_view text);
std::u16string FromLibraryUtf16(::utf16string text);
// An exception's message as the game reads it: without the line break that system texts end with.
std::u16string ExceptionText(const std::exception& error);

}  // namespace fetchling::query
