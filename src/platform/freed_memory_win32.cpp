#include <malloc.h>

#include "platform/freed_memory.hpp"

namespace fetchling::platform {

void ReturnFreedMemory() {
  // The C run time's own heap, from which the HTTP library's blocks come.
  _heapmin();
}

}  // namespace fetchling::platform
