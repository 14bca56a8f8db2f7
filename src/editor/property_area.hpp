// The property area of the editor data block as the property sheet fills and changes
// it: check bits, then the stored values of the entries that keep one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "editor/property_sheet.hpp"
#include "fusion/host_formats.hpp"

namespace fetchling::editor {

// Bytes of check bits for `entries` properties: one bit each, rounded up to whole bytes.
std::size_t CheckByteCount(std::size_t entries);

// What the saved `propAreaEnd` says of the area, checked against the block's real size: a saved
// game is untrusted input.
enum class AreaState {
  NotBuilt,  // `propAreaEnd` 0: the sheet has never been shown
  Valid,     // from 24 + the check bytes up to the block's size
  Damaged,   // below the check bytes, past the block, or no room in the block to hold it
};
AreaState StateOf(const PropertySheet& sheet, const fusion::EditData* editData);

// The box of an area found damaged, whose defaults are then written.
void ShowDamagedAreaBox();

// Fills the area with the document's defaults (showing the setup warnings) and asks the host to
// resize the block to hold it. Returns the block in use afterwards: the host's resized block, or
// `editData` unchanged (`propAreaEnd` still 0) when the host refused.
fusion::EditData* BuildPropertyArea(const PropertySheet& sheet, fusion::HostEditor* hostEditor,
                                    fusion::EditData* editData);

// Where entry `index` keeps its value in a valid area: offset from the block's start and size.
// Nothing for a "Text" or "Checkbox" entry, and nothing when the walk leaves the area (an area
// that the current document did not write).
struct StoredSpan {
  std::size_t offset = 0;
  std::size_t size = 0;
};
std::optional<StoredSpan> FindStoredValue(const PropertySheet& sheet,
                                          const fusion::EditData* editData, unsigned index);

// Stores `bytes` as entry `index`'s value, resizing the block through the host when a text
// changes length; shows a box and stores nothing when that fails, when the area is not valid or
// when it does not hold the entry.
void StorePropertyValue(const PropertySheet& sheet, fusion::HostEditor* hostEditor,
                        fusion::EditData* editData, unsigned index, std::string_view bytes);

// A new value for the host holding entry `index`'s value, or null (after a box, for a type it
// cannot hand out, an area that is not valid or one that does not hold the entry).
fusion::Prop* MakePropertyValue(const PropertySheet& sheet, const fusion::EditData* editData,
                                unsigned index);

// The box of a property call made before the area was built.
void ShowPrematureCallBox();

}  // namespace fetchling::editor
