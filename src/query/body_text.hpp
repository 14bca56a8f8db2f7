// A response body kept as text, decoded by its content type as the HTTP library decodes it, but
// without the library's whole UTF-8 copy: a UTF-8 body is taken from the library's buffer a piece
// at a time, straight into the text. The buffer's blocks and the text are then all it costs.
#pragma once

#include <cpprest/http_msg.h>

#include <string>

namespace fetchling::query {

// The text of a whole body that has arrived. Throws, as the library does, for a content type that
// is not text or a charset it does not know, and for bytes that are not in that charset.
std::u16string BodyText(const web::http::http_response& whole);

}  // namespace fetchling::query
