// A response body kept as text, decoded by its content type as the HTTP library decodes it (the
// same textual types, default charsets and conversions), from the bytes the query keeps for the
// game. UTF-8 and Latin-1 bodies, nearly all there are, are decoded a piece at a time, so that the
// bytes and the text are all they cost; the rarer UTF-16 charsets are left to the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fetchling::query {

// The text of a whole body with the Content-Type `contentType`. Empty when there is no content
// type or no body. Nothing for what the library refuses to decode: a type that is not text, a
// charset it does not know; it throws, as the library does, for bytes that are not in the charset.
std::optional<std::u16string> BodyText(std::u16string_view contentType,
                                       const std::vector<std::uint8_t>& bytes);

}  // namespace fetchling::query
