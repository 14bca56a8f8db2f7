// Whether the test runs under Wine rather than on the system it was built for. Wine departs from
// Windows in a few documented behaviours; a test that meets one says so and skips, naming it.
#pragma once

namespace fetchling_test {

bool UnderWine();
// Whether Wine's 32-bit half runs through the user-mode i386 emulator that the Windows stage
// registers on a kernel that refuses 32-bit programs (it says so in FETCHLING_I386_EMULATED).
bool UnderI386Emulator();

}  // namespace fetchling_test
