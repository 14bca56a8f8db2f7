// Makes one of the plug-in's allocations on this thread fail, chosen by its count.
#pragma once

#include <string>

namespace fetchling_test {

class AllocationFailure {
 public:
  AllocationFailure();
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;

  // Empty where the fixture works; otherwise why this system cannot have it.
  const std::string& Unavailable() const { return unavailable_; }
  // The `n`th allocation from now on this thread fails (n > 0).
  void FailAt(long n);
  // Ends the choice; true when the chosen allocation was reached and failed.
  bool Stop();

 private:
  std::string unavailable_;
};

}  // namespace fetchling_test
