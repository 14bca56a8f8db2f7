// The test program replaces the global allocation functions, which a loaded library's own
// allocations go through too, and counts the bytes each block holds as the allocator says.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "form/heap_peak.hpp"

namespace {

std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> highest{0};

void Count(void* block) {
  const auto now = held.fetch_add(static_cast<std::int64_t>(malloc_usable_size(block))) +
                   static_cast<std::int64_t>(malloc_usable_size(block));
  std::int64_t seen = highest.load();
  while (now > seen && !highest.compare_exchange_weak(seen, now)) {
  }
}

void Release(void* block) {
  if (block == nullptr) return;
  held.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)));
  std::free(block);
}

}  // namespace

// The replacement pairs malloc with free throughout; GCC, seeing operator new's callers inlined,
// takes the free in operator delete for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  Count(block);
  return block;
}
void operator delete(void* block) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Release(block);
}

namespace fetchling_test {

std::string HeapPeak::Unavailable() {
  return "";
}

HeapPeak::HeapPeak() : start_(held.load()) {
  highest.store(start_);
}

std::int64_t HeapPeak::Rise() const {
  return highest.load() - start_;
}

}  // namespace fetchling_test
