#include "editor/property_states.hpp"

namespace fetchling::editor {

bool IsPropertyChecked(const fusion::EditData* editData, unsigned index) {
  const auto* block = reinterpret_cast<const std::uint8_t*>(editData);
  return (block[fusion::kPropertyAreaOffset + index / 8] >> (index % 8)) & 1;
}

}  // namespace fetchling::editor
