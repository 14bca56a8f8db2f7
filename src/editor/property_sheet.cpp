/*
 * Turns the "Properties" array into the host's record list, and a property number back into a
 * document index. The constructor picks a branch from an entry's "Type"; recognised types go
 * through AddTypedRecord, which works out the texts, options and creation parameter. Records enter
 * through AddRecord, which keeps the record list, the index list and the entry table in step for
 * IndexOf. Records hold bare pointers into the JSON document and into arrays the sheet owns, so
 * both must live as long as the records are in use.
 */
#include "editor/property_sheet.hpp"

#include <string>

#include "platform/message_box.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::editor {
namespace {

using definition::IsTrue;
using definition::JsonValue;
using definition::TextOf;
namespace type = fusion::property_type;
namespace option = fusion::property_option;

constexpr std::size_t kMaxShownTypeLength = 255;

// Text of a member for a record: the document's own zero-terminated text, "" when absent.
const char* RecordText(const JsonValue& value) {
  return value.type == json_string ? value.u.string.ptr : "";
}

struct OptionName {
  const char* member;
  std::uint32_t bit;
};
constexpr OptionName kOptionNames[] = {
    {"Checkbox", option::kCheckbox},        {"Bold", option::kBold},
    {"Removable", option::kRemovable},      {"Renameable", option::kRenameable},
    {"Moveable", option::kMoveable},        {"List", option::kList},
    {"SingleSelect", option::kSingleSelect}};

// Bits are only ever added: the entry's own booleans first, then what the type implies. So
// "Checkbox": false cannot take the check box away from a size, colour or check box property.
std::uint32_t OptionsOf(const JsonValue& entry, std::uint32_t code) {
  std::uint32_t options = 0;
  for (const OptionName& name : kOptionNames) {
    if (IsTrue(entry[name.member])) options |= name.bit;
  }
  if (code == type::kSize || code == type::kColor || code == type::kCheckbox) {
    options |= option::kCheckbox;
  }
  // These are the types whose createParam AddTypedRecord fills in; a type added to its switch must
  // be added here too.
  if (code == type::kEditButton || code == type::kEditboxString || code == type::kEditboxNumber ||
      code == type::kComboBox) {
    options |= option::kHasCreateParam;
  }
  if (code == type::kEditboxString && IsTrue(entry["Password"])) options |= option::kPassword;
  if (code == type::kEditboxString || code == type::kEditboxStringMultiline) {
    // At most one of the two comparisons can match, so the lower and upper case bits are never set
    // together; any other "Case" text sets neither.
    const std::string_view letterCase = TextOf(entry["Case"]);
    if (text::EqualsIgnoringAsciiCase(letterCase, "Lower")) options |= option::kLowerCase;
    if (text::EqualsIgnoringAsciiCase(letterCase, "Upper")) options |= option::kUpperCase;
  }
  return options;
}

StoredValue StoredValueOf(std::uint32_t code) {
  switch (code) {
    case type::kEditboxString:
      return StoredValue::Text;
    case type::kEditboxNumber:
    case type::kComboBox:
    // The writer of the area and its walk agree that a colour keeps 4 bytes.
    case type::kColor:
      return StoredValue::Integer;
    default:
      return StoredValue::None;
  }
}

}  // namespace

// The search starts at 1 because 0 is the answer for "no match"; the constructor relies on that to
// reach its unrecognised branch.
std::uint32_t PropertyTypeCode(std::string_view name) {
  for (std::uint32_t code = 1; code <= type::kLast; ++code) {
    if (text::EqualsIgnoringAsciiCase(name, type::kNames[code])) return code;
  }
  return 0;
}

PropertySheet::PropertySheet(const JsonValue& properties)
    : hasProperties_(properties.type != json_null) {
  const unsigned count = definition::Length(properties);
  // Sized before the loop because AddRecord writes to entries_[index]. An entry that gets no
  // record still keeps its place here, with type 0 and nothing stored.
  entries_.resize(count);
  for (unsigned i = 0; i < count; ++i) {
    const JsonValue& entry = properties[static_cast<int>(i)];
    entries_[i].json = &entry;
    const std::string_view typeName = TextOf(entry["Type"]);
    if (!typeName.empty() && typeName[0] == '!') {
      platform::ShowMessageBox("You have specified an invalid Parameter type: [" +
                                   std::string(typeName) +
                                   "].\r\nPlease ensure you are permitted to use this.",
                               "Tavrin - JSON Property parser");
    } else if (text::EqualsIgnoringAsciiCase(typeName.substr(0, 6), "Custom")) {
      platform::ShowMessageBox("Detected as custom.", "Kobl note");
      AddRecord(i, {fusion::kPropertyIdBase + std::uint32_t(RecordCount()), nullptr, nullptr,
                    type::kLast + i, 0, 0});
    } else if (text::EqualsIgnoringAsciiCase(typeName, "FolderEnd")) {
      // The identifier is fixed instead of numbered, but the record still takes up a position.
      // With a folder end at position 1, the next property is numbered 0x80002.
      AddRecord(i, {fusion::kFolderEndIdentifier, nullptr, nullptr, type::kFolderEnd, 0, 0});
    } else if (const std::uint32_t code = PropertyTypeCode(typeName); code != 0) {
      AddTypedRecord(i, code);
    } else {
      platform::ShowMessageBox("The Parameter type specified was unrecognised: [" +
                                   std::string(typeName.substr(0, kMaxShownTypeLength)) +
                                   "].Check your spelling of the \"Type\" Parameter.",
                               "Tavrin error");
    }
  }
}

// The one place that grows the list: records_[p] and recordEntries_[p] must describe the same
// entry, or IndexOf returns the wrong one.
void PropertySheet::AddRecord(unsigned index, const fusion::PropertyRecord& record) {
  // Inserting before the last element keeps the all-zero record at the end. The insertion may
  // reallocate, so a pointer from Records() does not survive it.
  records_.insert(records_.end() - 1, record);
  recordEntries_.push_back(index);
  entries_[index].type = record.type;
  entries_[index].stored = StoredValueOf(record.type);
}

void PropertySheet::AddTypedRecord(unsigned index, std::uint32_t code) {
  const JsonValue& entry = *entries_[index].json;
  // RecordCount() is read before AddRecord inserts, so it equals the position this record is about
  // to take.
  fusion::PropertyRecord record{fusion::kPropertyIdBase + std::uint32_t(RecordCount()),
                                RecordText(entry["Title"]),
                                RecordText(entry["Info"]),
                                code,
                                OptionsOf(entry, code),
                                0};
  switch (code) {
    case type::kEditButton:
      record.createParam = reinterpret_cast<fusion::HostWord>(
          entry["Text"].type == json_string ? entry["Text"].u.string.ptr : nullptr);
      break;
    case type::kEditboxString:
      record.createParam = static_cast<fusion::HostWord>(definition::NumberOf(entry["MaxLength"]));
      break;
    case type::kEditboxNumber: {
      auto range = std::make_unique<std::int32_t[]>(2);
      range[0] = static_cast<std::int32_t>(definition::NumberOf(entry["Minimum"]));
      range[1] = static_cast<std::int32_t>(definition::NumberOf(entry["Maximum"]));
      // The record keeps the address of the heap array. Moving the owner into numberRanges_, or
      // growing that vector later, leaves the array where it is.
      record.createParam = reinterpret_cast<fusion::HostWord>(range.get());
      numberRanges_.push_back(std::move(range));
      break;
    }
    case type::kComboBox: {
      const JsonValue& items = entry["Items"];
      const unsigned count = definition::Length(items);
      if (count == 0) {
        platform::ShowMessageBox("Warning: no items detected in combobox property.",
                                 "Tavrin error");
      }
      // A null, the items, a null.
      auto texts = std::make_unique<const char*[]>(count + 2);
      texts[0] = nullptr;
      // An item that is not a string becomes "" and not null, so nulls stand only at the two ends.
      // Three items give five pointers: null, three texts, null.
      for (unsigned j = 0; j < count; ++j) texts[j + 1] = RecordText(items[static_cast<int>(j)]);
      texts[count + 1] = nullptr;
      record.createParam = reinterpret_cast<fusion::HostWord>(texts.get());
      comboItems_.push_back(std::move(texts));
      break;
    }
    default:
      break;
  }
  AddRecord(index, record);
}

// Example: if the second of three entries gets no record, recordEntries_ is {0, 2}, and number
// 0x80001 gives position 1 and so document index 2.
std::optional<unsigned> PropertySheet::IndexOf(std::uint32_t number) const {
  // The subtraction wraps for a number below 0x80000, which then matches no record.
  const std::uint32_t position = number - fusion::kPropertyIdBase;
  if (!hasProperties_ || position >= entries_.size() || position >= recordEntries_.size()) {
    return std::nullopt;
  }
  return recordEntries_[position];
}

}  // namespace fetchling::editor
