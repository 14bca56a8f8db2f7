// The most bytes the process's heap held at once (through operator new) since a start, the
// plug-in's allocations included where they reach the test program's operator new.
#pragma once

#include <cstdint>
#include <string>

namespace fetchling_test {

class HeapPeak {
 public:
  // Empty where the count works; otherwise why this system cannot have it.
  static std::string Unavailable();
  // Starts counting the peak from what the heap holds now.
  HeapPeak();
  // How far the heap rose above where it was at the start, at its highest.
  std::int64_t Rise() const;

 private:
  std::int64_t start_ = 0;
};

}  // namespace fetchling_test
