/*
 * Opens an editor session, has the plug-in insert its property sheet, and copies each property
 * into a PropertyView with its default check state and value. The edit data has to exist before
 * GetProperties runs, because that call and the later check and value calls all take the block.
 * PropertyTypeName and FindProperty work on the copied data and need no session.
 */
#include "shared/editor_properties.hpp"

#include <algorithm>
#include <cctype>

#include "fusion_host/editor.hpp"
#include "fusion_host/prop_values.hpp"
#include "text/utf.hpp"

namespace fetchling::tools {
namespace {

std::string TextOrEmpty(const char* text) {
  return text == nullptr ? std::string() : std::string(text);
}

// Wide text is tried before a number; a value that is neither gives nothing.
std::optional<std::string> ValueText(const fusion::Prop* value) {
  if (const auto text = fusion_host::WideTextOf(value)) return text::Utf16ToUtf8(*text);
  if (const auto number = fusion_host::DwordOf(value)) return std::to_string(*number);
  return std::nullopt;
}

// Only these types hand out a value; the sheet answers any other with a message box.
bool HoldsValue(std::uint32_t type) {
  namespace type_code = fusion::property_type;
  return type == type_code::kEditboxString || type == type_code::kEditboxNumber ||
         type == type_code::kComboBox;
}

// The four-iterator form of std::equal also compares lengths, so "Port" does not match "Ports".
// The casts are needed because tolower is undefined for negative char values, which bytes above
// 0x7F can be.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::vector<PropertyView> ReadProperties(fusion_host::Plugin& plugin) {
  fusion_host::EditorSession session(plugin);
  fusion::HostEditor* host = &plugin.Editor();
  session.NewEditData();
  plugin.Export<fusion::GetPropertiesFn>("GetProperties")(host, session.EditData(), 0);
  const auto getCheck = plugin.Export<fusion::GetPropCheckFn>("GetPropCheck");
  const auto getValue = plugin.Export<fusion::GetPropValueFn>("GetPropValue");

  // The views own copies of the strings, so the result stays valid after the session ends on
  // return.
  std::vector<PropertyView> properties;
  const fusion::PropertyRecord* record = session.InsertedProperties();
  // The list ends at a record whose identifier is 0. Folder ends are markers within it and get no
  // view.
  for (; record != nullptr && record->identifier != 0; ++record) {
    if (record->identifier == fusion::kFolderEndIdentifier) continue;
    PropertyView view;
    // Identifiers are numbered from kPropertyIdBase, so the base plus 3 becomes index 3.
    view.index = record->identifier - fusion::kPropertyIdBase;
    view.title = TextOrEmpty(record->title);
    view.info = TextOrEmpty(record->info);
    view.type = record->type;
    // The block moves when the sheet resizes it: ask the session for it on every call.
    view.checked = getCheck(host, session.EditData(), record->identifier) != 0;
    if (HoldsValue(record->type)) {
      // The value is held only until the end of this block, so ValueText has to copy what it
      // needs.
      const fusion_host::ValuePtr value(getValue(host, session.EditData(), record->identifier));
      view.value = ValueText(value.get());
    }
    properties.push_back(std::move(view));
  }
  return properties;
}

std::string PropertyTypeName(std::uint32_t type) {
  namespace type_code = fusion::property_type;
  // kLast is itself a valid index, so kNames needs a name for every code from 0 up to and
  // including it.
  if (type <= type_code::kLast) return type_code::kNames[type];
  return "type " + std::to_string(type);
}

std::optional<unsigned> FindProperty(const std::vector<PropertyView>& properties,
                                     const std::string& name) {
  // The first match in sheet order wins, whether by title or by index. The index is compared as
  // text, so "2" finds property 2 but "02" does not.
  for (const PropertyView& property : properties) {
    if (SameIgnoringCase(property.title, name) || std::to_string(property.index) == name) {
      return property.index;
    }
  }
  return std::nullopt;
}

}  // namespace fetchling::tools
