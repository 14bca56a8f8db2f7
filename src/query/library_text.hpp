// Text at the boundary with the HTTP library, whose strings are UTF-8 on this platform. Every
// conversion between the object's UTF-16 and the library's text goes through here.
#pragma once

#include <cpprest/details/basic_types.h>

#include <exception>
#include <string>
#include <string_view>

namespace fetchling::query {

utility::string_t ToLibrary(std::u16string_view text);
// Invalid UTF-8 is read as Latin-1 rather than lost.
std::u16string FromLibrary(const utility::string_t& text);
// An exception's message as the game reads it: without the line break that system texts end with.
std::u16string ExceptionText(const std::exception& error);

}  // namespace fetchling::query
