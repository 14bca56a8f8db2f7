// Reproducible pseudo-random bytes addressed by offset, for big bodies that nobody stores: the
// server generates them as it sends them and a test checks any stretch of what it received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fetchling::testing {

// Writes bytes [offset, offset + count) of the stream that `seed` names to `out`.
void FillDeterministicBytes(std::uint64_t seed, std::uint64_t offset, char* out, std::size_t count);
std::string DeterministicBytes(std::uint64_t seed, std::uint64_t offset, std::size_t count);

}  // namespace fetchling::testing
