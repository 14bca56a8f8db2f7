#include "library_resources.hpp"

namespace fetchling_test {

// The platform layer carries the resources itself, compiled in.
void UseBuiltLibraryResources() {}

}  // namespace fetchling_test
