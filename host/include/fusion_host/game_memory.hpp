// A block of the game's memory whose address fits the host's 32-bit integer parameters. The real
// host is a 32-bit process; here the block is mapped below 4 GiB so that a game can hand its
// address to an action as the real host's games do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fusion_host {

class GameMemory {
 public:
  // Holds a copy of `bytes`; throws std::bad_alloc when no memory below 4 GiB is left.
  explicit GameMemory(std::string_view bytes);
  ~GameMemory();
  GameMemory(const GameMemory&) = delete;
  GameMemory& operator=(const GameMemory&) = delete;

  // The address as the game passes it: a 32-bit integer.
  std::int32_t Address() const;
  std::int32_t Size() const { return static_cast<std::int32_t>(size_); }
  std::uint8_t* Bytes() const { return bytes_; }

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;
};

}  // namespace fusion_host
