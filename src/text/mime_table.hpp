// Guessing a file's MIME content type from its extension, for request bodies read from files
// whose type the game left blank.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fetchling::text {

// The type for the text after the path's last '.', compared without regard to ASCII case; empty
// when there is no dot or the extension is not in the table. Folders are not special: a dot in a
// folder name with none after it yields an "extension" that matches nothing.
std::u16string GuessMimeType(std::u16string_view path);

// Distinct extensions in the table.
std::size_t MimeTableSize();

}  // namespace fetchling::text
