// The check states stored in an instance's editor data block.
#pragma once

#include "fusion/host_formats.hpp"

namespace fetchling::editor {

// Bit (index mod 8) of byte 24 + index div 8 of the block. It reads the block as the host gave
// it, built property area or not; the caller keeps the index within the properties.
bool IsPropertyChecked(const fusion::EditData* editData, unsigned index);
// Sets or clears that bit, with the same reach.
void SetPropertyChecked(fusion::EditData* editData, unsigned index, bool checked);

}  // namespace fetchling::editor
