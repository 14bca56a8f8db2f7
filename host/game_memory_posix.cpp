#include <sys/mman.h>

#include <cstring>
#include <new>

#include "fusion_host/game_memory.hpp"

namespace fusion_host {

GameMemory::GameMemory(std::string_view bytes) : size_(bytes.size()) {
  // Never an empty mapping: even an empty block has an address of its own.
  mapped_ = bytes.empty() ? 1 : bytes.size();
  void* block = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  bytes_ = static_cast<std::uint8_t*>(block);
  if (!bytes.empty()) std::memcpy(bytes_, bytes.data(), bytes.size());
}

GameMemory::~GameMemory() {
  munmap(bytes_, mapped_);
}

}  // namespace fusion_host
