// The test program replaces the global allocation functions, which the library's own allocations
// go through too: a loaded library's calls reach the program's definitions.
#include <cstdlib>
#include <new>

#include "allocation_failure.hpp"

namespace {

// While positive, counts this thread's allocations down; the one that reaches 0 fails.
thread_local long allocationsUntilFailure = 0;

}  // namespace

// The replacement pairs malloc with free throughout; GCC, seeing operator new's callers inlined,
// takes the free in operator delete for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace fetchling_test {

AllocationFailure::AllocationFailure() = default;

AllocationFailure::~AllocationFailure() {
  allocationsUntilFailure = 0;
}

void AllocationFailure::FailAt(long n) {
  allocationsUntilFailure = n;
}

bool AllocationFailure::Stop() {
  const bool failed = allocationsUntilFailure == 0;
  allocationsUntilFailure = 0;
  return failed;
}

}  // namespace fetchling_test
