// The property sheet: the host's property records built from "Properties" of the
// definition document, and what each entry keeps in the editor data block.
//
// Property numbers are record identifiers, 0x80000 plus the record's position. An entry that gets
// no record ("!" types, unrecognised types) would move every later position away from its entry's
// document index, so a number is turned into a document index through the records, never by
// subtraction alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "definition/json_document.hpp"
#include "fusion/host_formats.hpp"

namespace fetchling::editor {

// What an entry keeps among the stored values of the property area.
enum class StoredValue {
  None,     // nothing: its state, if any, is its check bit
  Text,     // "Editbox String": UTF-8 text and one zero byte
  Integer,  // "Editbox Number", "Combo Box" and "Color": 4 bytes
};

struct PropertyEntry {
  const definition::JsonValue* json = nullptr;  // the entry of "Properties"
  std::uint32_t type = 0;                       // the record's type code; 0 for an entry with none
  StoredValue stored = StoredValue::None;
};

class PropertySheet {
 public:
  PropertySheet() = default;
  // Builds the records, showing a box for each entry that gets none and for a combo box without
  // items. `properties` must outlive the sheet.
  explicit PropertySheet(const definition::JsonValue& properties);

  // The records, ending with an all-zero record.
  const fusion::PropertyRecord* Records() const { return records_.data(); }
  std::size_t RecordCount() const { return records_.size() - 1; }
  // Entries of "Properties", in document order; false when "Properties" is the JSON null.
  bool HasProperties() const { return hasProperties_; }
  std::size_t EntryCount() const { return entries_.size(); }
  const PropertyEntry& Entry(unsigned index) const { return entries_[index]; }
  // The document index of the property numbered `number`; nothing when no record has it.
  std::optional<unsigned> IndexOf(std::uint32_t number) const;

 private:
  void AddRecord(unsigned index, const fusion::PropertyRecord& record);
  void AddTypedRecord(unsigned index, std::uint32_t type);

  std::vector<fusion::PropertyRecord> records_{fusion::PropertyRecord{}};
  std::vector<unsigned> recordEntries_;  // the document index behind each record
  std::vector<PropertyEntry> entries_;
  bool hasProperties_ = false;
  // Creation parameters that records point at.
  std::vector<std::unique_ptr<std::int32_t[]>> numberRanges_;
  std::vector<std::unique_ptr<const char*[]>> comboItems_;
};

// The host's type code of a "Type" name (codes 1 to 27, compared as a whole, ignoring ASCII
// case); 0 when none matches.
std::uint32_t PropertyTypeCode(std::string_view name);

}  // namespace fetchling::editor
