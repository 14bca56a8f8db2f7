// The library's task pool with two threads instead of its own count, set before anything uses it:
// with so few, a pool thread that waits for work that only another pool thread can do hangs the
// queries as soon as both wait at once, which the stress rounds then show.
#include <pplx/threadpool.h>

namespace {

const bool kPoolOfTwo = [] {
  crossplat::threadpool::initialize_with_threads(2);
  return true;
}();

}  // namespace
