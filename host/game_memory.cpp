/*
 * Keeps an address's low 32 bits; from 0x80000000 up they read negative.
 */
#include "fusion_host/game_memory.hpp"

namespace fusion_host {

std::int32_t GameMemory::Address() const {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bytes_)));
}

}  // namespace fusion_host
