/*
 * Reads and writes single check bits in the property area of an editor data block. Both functions
 * find their byte through CheckByte, whose null result makes a read give false and a write do
 * nothing.
 */
#include "editor/property_states.hpp"

#include <type_traits>

namespace fetchling::editor {
namespace {

// The byte holding check bit `index`, or null when it lies outside the block.
template <typename Block>
auto* CheckByte(Block* editData, unsigned index) {
  // Eight properties share a byte: index 10 lies in byte 24 + 1 = 25, as bit 2, which gives the
  // mask 4.
  const std::size_t offset = fusion::kPropertyAreaOffset + std::size_t(index / 8);
  using Byte = std::conditional_t<std::is_const_v<Block>, const std::uint8_t, std::uint8_t>;
  Byte* byte = nullptr;
  if (offset < fusion::EditDataBlockSize(editData)) {
    byte = reinterpret_cast<Byte*>(editData) + offset;
  }
  return byte;
}

}  // namespace

bool IsPropertyChecked(const fusion::EditData* editData, unsigned index) {
  const std::uint8_t* byte = CheckByte(editData, index);
  return byte != nullptr && ((*byte >> (index % 8)) & 1);
}

void SetPropertyChecked(fusion::EditData* editData, unsigned index, bool checked) {
  std::uint8_t* byte = CheckByte(editData, index);
  if (byte == nullptr) return;
  const auto bit = static_cast<std::uint8_t>(1u << (index % 8));
  *byte = checked ? std::uint8_t(*byte | bit) : std::uint8_t(*byte & ~bit);
}

}  // namespace fetchling::editor
