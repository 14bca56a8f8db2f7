#include "editor/property_states.hpp"

namespace fetchling::editor {

bool IsPropertyChecked(const fusion::EditData* editData, unsigned index) {
  const auto* block = reinterpret_cast<const std::uint8_t*>(editData);
  return (block[fusion::kPropertyAreaOffset + index / 8] >> (index % 8)) & 1;
}

void SetPropertyChecked(fusion::EditData* editData, unsigned index, bool checked) {
  auto* block = reinterpret_cast<std::uint8_t*>(editData);
  const auto bit = static_cast<std::uint8_t>(1u << (index % 8));
  std::uint8_t& byte = block[fusion::kPropertyAreaOffset + index / 8];
  byte = checked ? std::uint8_t(byte | bit) : std::uint8_t(byte & ~bit);
}

}  // namespace fetchling::editor
