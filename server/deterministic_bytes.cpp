/*
 * Computes a repeatable stream of bytes as a row of eight-byte words. A word follows from the seed
 * and its index alone, so a stretch can start anywhere without making what comes before it.
 */
#include "server/deterministic_bytes.hpp"

#include <cstring>

namespace fetchling::testing {
namespace {

// Word `index` of the SplitMix64 sequence that starts at `seed`, in little-endian byte order.
std::uint64_t Word(std::uint64_t seed, std::uint64_t index) {
  std::uint64_t z = seed + (index + 1) * 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void CopyWordBytes(std::uint64_t word, std::size_t from, char* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<char>(word >> (8 * (from + i)));
  }
}

}  // namespace

void FillDeterministicBytes(std::uint64_t seed, std::uint64_t offset, char* out,
                            std::size_t count) {
  std::uint64_t index = offset / 8;
  const std::size_t skip = static_cast<std::size_t>(offset % 8);
  // Offset 13 with count 10 gives index 1 and skip 5: three bytes finish word 1, then the tail
  // takes seven from word 2.
  if (skip != 0 && count != 0) {
    const std::size_t head = count < 8 - skip ? count : 8 - skip;
    CopyWordBytes(Word(seed, index++), skip, out, head);
    out += head;
    count -= head;
  }
  for (; count >= 8; count -= 8, out += 8) {
    std::uint64_t word = Word(seed, index++);
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
    // memcpy keeps memory order, so a big-endian machine swaps first to match the low-byte-first
    // order of CopyWordBytes.
    word = __builtin_bswap64(word);
#endif
    std::memcpy(out, &word, 8);
  }
  if (count != 0) CopyWordBytes(Word(seed, index), 0, out, count);
}

std::string DeterministicBytes(std::uint64_t seed, std::uint64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  FillDeterministicBytes(seed, offset, bytes.data(), count);
  return bytes;
}

}  // namespace fetchling::testing
