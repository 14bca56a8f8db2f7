// Makes the built library's resources the ones the platform layer finds in this test program.
#pragma once

namespace fetchling_test {

void UseBuiltLibraryResources();

}  // namespace fetchling_test
