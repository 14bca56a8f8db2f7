#include <windows.h>

#include <cstring>
#include <new>

#include "fusion_host/game_memory.hpp"

namespace fusion_host {

GameMemory::GameMemory(std::string_view bytes) : size_(bytes.size()) {
  // Never an empty block: even an empty block has an address of its own. Every address of a
  // 32-bit process fits the host's 32-bit parameters.
  mapped_ = bytes.empty() ? 1 : bytes.size();
  void* block = VirtualAlloc(nullptr, mapped_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  bytes_ = static_cast<std::uint8_t*>(block);
  if (!bytes.empty()) std::memcpy(bytes_, bytes.data(), bytes.size());
}

GameMemory::~GameMemory() {
  VirtualFree(bytes_, 0, MEM_RELEASE);
}

}  // namespace fusion_host
