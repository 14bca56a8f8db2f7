// Memory the process has freed but still holds. The HTTP library keeps a response body in small
// blocks, which the allocator keeps for reuse after they are freed rather than giving them back;
// a large body kept as bytes and text would otherwise cost its size once more, for good.
#pragma once

namespace fetchling::platform {

// Gives the memory the allocator holds free back to the system, as far as it can.
void ReturnFreedMemory();

}  // namespace fetchling::platform
