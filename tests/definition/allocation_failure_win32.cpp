// The library carries its own C++ run time, linked in, so the test program cannot replace its
// operator new. Failing the library's malloc instead (its import of msvcrt.dll's) reaches the C
// code linked in with it, which does not stand it as the plug-in's own code must: json-parser
// crashes freeing its tree after a failed allocation of its second pass, and the threads
// library goes on without a failed one, so Initialize succeeds. No other way makes the C++
// allocations alone fail.
#include "allocation_failure.hpp"

namespace fetchling_test {

AllocationFailure::AllocationFailure()
    : unavailable_(
          "the library links its own C++ run time, so the test program cannot replace its "
          "operator new; failing its malloc also fails json-parser's and the threads library's "
          "allocations, which crash or carry on instead of throwing") {}

AllocationFailure::~AllocationFailure() = default;

void AllocationFailure::FailAt(long) {}

bool AllocationFailure::Stop() {
  return false;
}

}  // namespace fetchling_test
