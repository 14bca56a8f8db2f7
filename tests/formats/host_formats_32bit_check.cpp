// Compiled alone by scripts/test.sh with `g++ -m32 -fsyntax-only`: on a 32-bit target the host
// formats' static_asserts pin the host's own byte offsets and sizes. Nothing here is built or run.
#include <cstdint>

#include "fusion/host_formats.hpp"

// Without this the header's 32-bit checks would be skipped silently by a 64-bit compile.
static_assert(UINTPTR_MAX == 0xFFFFFFFFu, "compile this check with -m32");
