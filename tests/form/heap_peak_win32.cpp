/*
 * Gives Windows a reason instead of a count, so the memory test skips before judging the rise.
 */
#include "form/heap_peak.hpp"

namespace fetchling_test {

std::string HeapPeak::Unavailable() {
  return "the DLL's C++ run time is its own: its allocations never reach the test program's "
         "operator new";
}

HeapPeak::HeapPeak() = default;

std::int64_t HeapPeak::Rise() const {
  return 0;
}

}  // namespace fetchling_test
