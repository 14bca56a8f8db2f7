// The check states stored in an instance's editor data block.
#pragma once

#include "fusion/host_formats.hpp"

namespace fetchling::editor {

// Bit (index mod 8) of byte 24 + index div 8 of the block. It reads the block as the host gave
// it, built property area or not; a bit outside the block (a document with more properties than
// the block was saved with) reads 0.
bool IsPropertyChecked(const fusion::EditData* editData, unsigned index);
// Sets or clears that bit; a bit outside the block is not written.
void SetPropertyChecked(fusion::EditData* editData, unsigned index, bool checked);

}  // namespace fetchling::editor
