// Bytes from the system's source of secure randomness, for what nobody may guess or meet by
// chance (the boundary between the parts of a multipart form).
#pragma once

#include <cstddef>

namespace fetchling::platform {

// Fills `count` bytes at `bytes`; false when the system's source failed.
bool RandomBytes(void* bytes, std::size_t count);

}  // namespace fetchling::platform
