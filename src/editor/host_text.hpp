// Texts handed to the host editor in buffers it supplies.
#pragma once

#include <cstddef>
#include <string_view>

namespace fetchling::editor {

// Writes `text` into the host's buffer of `size` characters, zero-terminated; a longer text is
// cut to size - 1 characters (never between the two halves of a surrogate pair). Nothing is
// written when the buffer is null or has no room.
void WriteHostText(std::u16string_view text, char16_t* buffer, std::ptrdiff_t size);
// The same for document text, converted from UTF-8.
void WriteHostText(std::string_view utf8, char16_t* buffer, std::ptrdiff_t size);

}  // namespace fetchling::editor
