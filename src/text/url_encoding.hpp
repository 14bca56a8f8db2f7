// The text utilities offered to the game: percent-encoding for URL queries and form bodies, its
// reverse, and replacing every occurrence of one text in another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fetchling::text {

// Percent-encodes the code-unit-at-a-time UTF-8 of the text, keeping only RFC 3986's unreserved
// characters; a space becomes "%20", never '+'.
std::u16string UrlEncode(std::u16string_view text);

// Reverses UrlEncode ('+' stays '+'); nullopt when a '%' lacks two hex digits or the decoded
// bytes are not UTF-8 that reads back as code units.
std::optional<std::u16string> UrlDecode(std::u16string_view text);

// Replaces each occurrence of from, left to right, without searching the inserted text again;
// nullopt when from is empty.
std::optional<std::u16string> StringReplace(std::u16string_view text, std::u16string_view from,
                                            std::u16string_view to);

}  // namespace fetchling::text
