/*
 * Keeps property values inside the host's edit data block, as check bits followed by packed values
 * in sheet order. BuildPropertyArea writes the defaults. After that, FindStoredValue locates an
 * entry by walking over the values before it, and both StorePropertyValue and MakePropertyValue
 * build on that walk. Nothing in the area records where an entry starts, so the sheet has to
 * describe the same entries that were written. StateOf has to find the area valid before a value
 * is read or changed, and a change of size goes through the host, which may return a different
 * block.
 */
#include "editor/property_area.hpp"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "definition/definition_source.hpp"
#include "editor/prop_values.hpp"
#include "editor/property_states.hpp"
#include "platform/message_box.hpp"
#include "text/ascii_case.hpp"
#include "text/utf.hpp"

namespace fetchling::editor {
namespace {

using definition::JsonValue;
namespace type = fusion::property_type;

const std::uint8_t* BytesOf(const fusion::EditData* editData) {
  return reinterpret_cast<const std::uint8_t*>(editData);
}
std::uint8_t* BytesOf(fusion::EditData* editData) {
  return reinterpret_cast<std::uint8_t*>(editData);
}

// Lowest byte first, which ReadInteger reverses: 258 becomes 02 01 00 00. Going through unsigned
// keeps the shifts well defined for negative numbers.
void AppendInteger(std::string& area, std::int32_t number) {
  const auto bits = static_cast<std::uint32_t>(number);
  for (int shift = 0; shift < 32; shift += 8) area += char((bits >> shift) & 0xFF);
}

// Read byte by byte because a value may follow a text of any length and so need not be aligned.
std::uint32_t ReadInteger(const std::uint8_t* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

// The default text of an "Editbox String", in the letter case it asks for. A text holding a zero
// byte is kept up to it, as the walk over the area reads it.
std::string DefaultText(const JsonValue& entry) {
  const JsonValue& value = entry["DefaultState"];
  if (value.type != json_string) {
    platform::ShowMessageBox("Invalid or no default string value specified.",
                             "Tavrin - setup warning");
  }
  std::string text(definition::TextOf(value));
  text.resize(std::strlen(text.c_str()));
  const std::string_view letterCase = definition::TextOf(entry["Case"]);
  if (text::EqualsIgnoringAsciiCase(letterCase, "Upper")) return text::UpperAscii(text);
  if (text::EqualsIgnoringAsciiCase(letterCase, "Lower")) return text::LowerAscii(text);
  return text;
}

std::int32_t DefaultInteger(const JsonValue& entry) {
  const JsonValue& value = entry["DefaultState"];
  if (value.type != json_integer) {
    platform::ShowMessageBox("Invalid or no default integer value specified.",
                             "Tavrin setup warning");
  }
  return static_cast<std::int32_t>(definition::NumberOf(value));
}

// The value kept is the zero-based position in "Items", not the text: with items "Low" and "High",
// a default of "high" gives 1. The first match wins when items repeat, and a missing or unknown
// default gives 0 after a box, so the entry still gets its 4 bytes.
std::int32_t DefaultComboIndex(const JsonValue& entry) {
  const JsonValue& value = entry["DefaultState"];
  if (value.type != json_string) {
    platform::ShowMessageBox("Invalid or no default string specified.", "Tavrin - setup warning");
    return 0;
  }
  const JsonValue& items = entry["Items"];
  for (unsigned i = 0; i < definition::Length(items); ++i) {
    if (text::EqualsIgnoringAsciiCase(definition::TextOf(items[static_cast<int>(i)]),
                                      definition::TextOf(value))) {
      return static_cast<std::int32_t>(i);
    }
  }
  platform::ShowMessageBox(
      "Specified a default string in a combobox property that does not exist in items list.",
      "Tavrin - setup warning");
  return 0;
}

// The area's bytes for the document's defaults.
std::string DefaultArea(const PropertySheet& sheet) {
  // One bit per entry, whether or not it can be checked, so a bit's place depends on the entry's
  // index alone. All start clear.
  std::string area(CheckByteCount(sheet.EntryCount()), '\0');
  std::string values;
  // The check bits are written into a block of the area's own layout.
  auto setCheck = [&area](unsigned index) {
    // Entry 9 sets bit 1 of byte 1: 9 / 8 is 1 and 9 % 8 is 1.
    area[index / 8] = char(std::uint8_t(area[index / 8]) | (1u << (index % 8)));
  };
  for (unsigned i = 0; i < sheet.EntryCount(); ++i) {
    const PropertyEntry& entry = sheet.Entry(i);
    const JsonValue& json = *entry.json;
    // The bytes appended for a type have to agree with the entry's `stored` field, by which
    // StoredSize steps over them; otherwise the values that follow would be found at wrong
    // offsets.
    switch (entry.type) {
      case type::kEditboxString:
        values += DefaultText(json);
        values += '\0';
        break;
      case type::kEditboxNumber:
      case type::kColor:
        AppendInteger(values, DefaultInteger(json));
        break;
      case type::kComboBox:
        AppendInteger(values, DefaultComboIndex(json));
        break;
      case type::kCheckbox:
        if (json["DefaultState"].type != json_boolean) {
          platform::ShowMessageBox("Invalid or no default checkbox value specified.",
                                   "Tavrin setup warning");
        }
        if (definition::IsTrue(json["DefaultState"])) setCheck(i);
        // A checkbox takes its bit from "DefaultState" and keeps no value, so it skips the
        // "ChkDefault" test below.
        continue;
      default:
        continue;
    }
    if (definition::IsTrue(json["ChkDefault"])) setCheck(i);
  }
  return area + values;
}

// `size` counts the whole block from its start, header included. On success callers go on with the
// returned pointer, as the old one may no longer be valid.
fusion::EditData* Reallocate(fusion::HostEditor* hostEditor, fusion::EditData* editData,
                             std::size_t size) {
  if (hostEditor == nullptr || hostEditor->callFunction == nullptr) return nullptr;
  return reinterpret_cast<fusion::EditData*>(hostEditor->callFunction(
      editData, static_cast<std::int32_t>(fusion::EditorCall::ReallocateEditData),
      static_cast<fusion::HostWord>(size), 0, 0));
}

// The area is valid but was written for another document: the walk leaves it before the entry.
void ShowMissingValueBox() {
  platform::ShowMessageBox(
      "Property value not found in edPtr->Tavrin_Props; it was saved for "
      "another list of properties.",
      definition::ModuleBaseName() + " - Tavrin error");
}

void ShowNotUnderstoodBox() {
  platform::ShowMessageBox("Don't understand JSON property type, can't return Prop.",
                           "Tavrin Fatal Erroz");
}

// Bytes entry `index` keeps at `offset`, or nothing when they would run past `end`.
std::optional<std::size_t> StoredSize(const PropertyEntry& entry, const std::uint8_t* block,
                                      std::size_t offset, std::size_t end) {
  // Keeps `end - offset` from wrapping round to a huge unsigned number.
  if (offset > end) return std::nullopt;
  std::size_t size = 0;
  switch (entry.stored) {
    case StoredValue::Text: {
      const void* zero = std::memchr(block + offset, 0, end - offset);
      if (zero == nullptr) return std::nullopt;
      // The zero byte counts as part of the text, so "ab" takes 3 bytes and an empty text 1.
      size = std::size_t(static_cast<const std::uint8_t*>(zero) - (block + offset)) + 1;
      break;
    }
    case StoredValue::Integer:
      size = 4;
      break;
    case StoredValue::None:
      break;
  }
  // Catches an integer of which fewer than 4 bytes are left before `end`.
  if (size > end - offset) return std::nullopt;
  return size;
}

}  // namespace

// 0 entries need 0 bytes, 8 need 1 and 9 need 2.
std::size_t CheckByteCount(std::size_t entries) {
  return (entries + 7) / 8;
}

// Checks only the area's bounds, not the values in it, so FindStoredValue can still fail on a
// valid area. With 10 entries there are 2 check bytes, and `propAreaEnd` has to be at least
// kPropertyAreaOffset + 2.
AreaState StateOf(const PropertySheet& sheet, const fusion::EditData* editData) {
  const std::size_t blockSize = fusion::EditDataBlockSize(editData);
  // Without room for `propAreaEnd` itself, the block holds no area whatever it says.
  if (blockSize < fusion::kPropertyAreaOffset) return AreaState::Damaged;
  const std::size_t end = editData->propAreaEnd;
  if (end == 0) return AreaState::NotBuilt;
  if (end < fusion::kPropertyAreaOffset + CheckByteCount(sheet.EntryCount()) || end > blockSize) {
    return AreaState::Damaged;
  }
  return AreaState::Valid;
}

void ShowDamagedAreaBox() {
  platform::ShowMessageBox(
      "Damaged property area in EDITDATA; the properties are reset to their defaults.",
      "Tavrin - Property Error");
}

void ShowPrematureCallBox() {
  platform::ShowMessageBox(
      "Premature function call!\n  GetProperty() called without edPtr->Tavrin_Props being valid.",
      definition::ModuleBaseName() + " - Tavrin error");
}

fusion::EditData* BuildPropertyArea(const PropertySheet& sheet, fusion::HostEditor* hostEditor,
                                    fusion::EditData* editData) {
  // Made before the host is asked, so the warnings about bad defaults appear even if it refuses
  // the new size.
  const std::string area = DefaultArea(sheet);
  const std::size_t size = fusion::kPropertyAreaOffset + area.size();
  fusion::EditData* resized = Reallocate(hostEditor, editData, size);
  if (resized == nullptr) {
    platform::ShowMessageBox("Could not reallocate EDITDATA.\n\n*cough* MMF2's fault.",
                             "Tavrin - setup warning");
    return editData;
  }
  // The end is an offset from the block's start, not a length of the area. For a number and the
  // text "ab" it is 24 + 1 check byte + 4 + 3 = 32.
  resized->propAreaEnd = static_cast<std::uint32_t>(size);
  std::memcpy(BytesOf(resized) + fusion::kPropertyAreaOffset, area.data(), area.size());
  return resized;
}

// Values have no index, so the walk adds up the sizes of the entries before `index`. With a number
// and then the text "ab", entry 1 starts at 24 + 1 + 4 = 29 and has size 3. One entry that does
// not fit ends the search, since the offsets after it would mean nothing.
std::optional<StoredSpan> FindStoredValue(const PropertySheet& sheet,
                                          const fusion::EditData* editData, unsigned index) {
  const std::uint32_t ownType = sheet.Entry(index).type;
  if (ownType == type::kText || ownType == type::kCheckbox) return std::nullopt;
  if (StateOf(sheet, editData) != AreaState::Valid) return std::nullopt;
  const std::uint8_t* block = BytesOf(editData);
  const std::size_t end = editData->propAreaEnd;
  std::size_t offset = fusion::kPropertyAreaOffset + CheckByteCount(sheet.EntryCount());
  for (unsigned i = 0; i < index; ++i) {
    const std::optional<std::size_t> size = StoredSize(sheet.Entry(i), block, offset, end);
    if (!size) return std::nullopt;
    offset += *size;
  }
  const std::optional<std::size_t> size = StoredSize(sheet.Entry(index), block, offset, end);
  if (!size) return std::nullopt;
  return StoredSpan{offset, *size};
}

void StorePropertyValue(const PropertySheet& sheet, fusion::HostEditor* hostEditor,
                        fusion::EditData* editData, unsigned index, std::string_view bytes) {
  const PropertyEntry& entry = sheet.Entry(index);
  if (entry.type == type::kCheckbox) return;  // its state travels through SetPropCheck
  if (entry.stored == StoredValue::None || entry.type == type::kColor) {
    ShowNotUnderstoodBox();
    return;
  }
  if (StateOf(sheet, editData) != AreaState::Valid) {
    ShowPrematureCallBox();
    return;
  }
  // Found before anything is changed, so a value that cannot be located leaves the block as it
  // was.
  const std::optional<StoredSpan> old = FindStoredValue(sheet, editData, index);
  if (!old) {
    ShowMissingValueBox();
    return;
  }
  std::string value(bytes);
  if (entry.stored == StoredValue::Text) {
    // A stored text ends at its first zero byte, and has one.
    value.resize(std::strlen(value.c_str()));
    value += '\0';
  }
  std::uint8_t* block = BytesOf(editData);
  // Replacing "ab" with "cd" keeps 3 bytes and needs no call to the host. Integers take this way
  // whatever the length of `bytes`, so their size in the area stays 4.
  if (value.size() == old->size || entry.stored == StoredValue::Integer) {
    // In place; a value of another size fills the 4 bytes from its start, zeros after it.
    value.resize(old->size, '\0');
    std::memcpy(block + old->offset, value.data(), value.size());
    return;
  }
  const std::size_t end = editData->propAreaEnd;
  // Changing "ab" to "abcd" in an area that ends at 32 gives 32 - 3 + 5 = 34.
  const std::size_t newSize = end - old->size + value.size();
  std::vector<std::uint8_t> rewritten;
  try {
    // Reserves the exact final size, so the three inserts below allocate nothing more and running
    // out of memory can only show here.
    rewritten.reserve(newSize);
  } catch (const std::bad_alloc&) {
    platform::ShowMessageBox("Out of memory attempting to rewrite properties!",
                             "Tavrin - Property Error");
    return;
  }
  // The new contents are put together before the host resizes the block: a smaller size could cut
  // off the values after the changed one, and the old block may be gone afterwards.
  rewritten.insert(rewritten.end(), block, block + old->offset);
  rewritten.insert(rewritten.end(), value.begin(), value.end());
  rewritten.insert(rewritten.end(), block + old->offset + old->size, block + end);
  fusion::EditData* resized = Reallocate(hostEditor, editData, newSize);
  // Nothing has been written yet, so a refusal leaves the old value in force.
  if (resized == nullptr) {
    platform::ShowMessageBox(
        "NULL returned from EDITDATA reallocation. Property changed cancelled.",
        "Tavrin - Propery Error");
    return;
  }
  // The host's header, its size word included, is the host's own: only the area is copied back.
  std::memcpy(BytesOf(resized) + fusion::kPropertyAreaOffset,
              rewritten.data() + fusion::kPropertyAreaOffset,
              rewritten.size() - fusion::kPropertyAreaOffset);
  // Has to follow the resize, because the end still describes the old length and the next StateOf
  // and walk depend on it.
  resized->propAreaEnd = static_cast<std::uint32_t>(newSize);
}

fusion::Prop* MakePropertyValue(const PropertySheet& sheet, const fusion::EditData* editData,
                                unsigned index) {
  // Tested for each type, so even a "Text" entry, whose content comes from the document, gives
  // null until the area is valid.
  if (StateOf(sheet, editData) != AreaState::Valid) {
    ShowPrematureCallBox();
    return nullptr;
  }
  const PropertyEntry& entry = sheet.Entry(index);
  switch (entry.type) {
    case type::kText:
    case type::kEditButton:
      // These two show the document's "DefaultState" each time, so editing the document changes
      // them without touching the stored area.
      return new Prop_WStr(text::Utf8ToUtf16(definition::TextOf((*entry.json)["DefaultState"])));
    case type::kCheckbox:
      // Null without a box: a checkbox has only its check bit and no value to hand out.
      return nullptr;
    case type::kEditboxString:
    case type::kEditboxNumber:
    case type::kComboBox:
      break;
    default:
      ShowNotUnderstoodBox();
      return nullptr;
  }
  const std::optional<StoredSpan> span = FindStoredValue(sheet, editData, index);
  if (!span) {
    ShowMissingValueBox();
    return nullptr;
  }
  const std::uint8_t* value = BytesOf(editData) + span->offset;
  if (entry.stored == StoredValue::Text) {
    // The size includes the closing zero byte, which is left out of the new text.
    return new Prop_WStr(
        text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(value), span->size - 1)));
  }
  // Reads 4 bytes, which StoredSize has checked to lie inside the area; for a combo box the number
  // is the item's position.
  return new Prop_UInt(ReadInteger(value));
}

}  // namespace fetchling::editor
