#include "platform/freed_memory.hpp"

// Any C library header defines __GLIBC__ when the C library is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fetchling::platform {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  // Releases the free pages of every arena, not only the top of the main one.
  malloc_trim(0);
#endif
}

}  // namespace fetchling::platform
