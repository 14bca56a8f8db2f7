#include "plugin/run_object_infos.hpp"

#include <algorithm>

#include "plugin/sdk.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::plugin {
namespace {

constexpr std::uint16_t kObjectVersion = 8;
constexpr std::uint8_t kWindowProcPriority = 100;
// A text property keeps up to 256 characters and its terminator; every other kind one word.
constexpr unsigned kTextPropertySize = 267;
constexpr unsigned kOtherPropertySize = 4;

}  // namespace

std::uint16_t EditDataSize(const Sdk& sdk) {
  unsigned size = fusion::kPropertyAreaOffset;
  const definition::JsonValue& properties = sdk.Language()["Properties"];
  for (unsigned i = 0; i < definition::Length(properties); ++i) {
    const std::string_view type = definition::TextOf(properties[static_cast<int>(i)]["Type"]);
    const bool isText = text::EqualsIgnoringAsciiCase(type, "Text") ||
                        text::EqualsIgnoringAsciiCase(type, "Editbox String");
    size += (isText ? kTextPropertySize : kOtherPropertySize) + 1;
  }
  return static_cast<std::uint16_t>(size);
}

bool FillRunObjectInfos(fusion::RunObjectInfos& infos) {
  Sdk* sdk = CurrentSdk();
  if (sdk == nullptr) return false;
  infos.conditions = sdk->conditionEntryTable.data();
  infos.actions = sdk->actionEntryTable.data();
  infos.expressions = sdk->expressionEntryTable.data();
  infos.numConditions = static_cast<std::int16_t>(sdk->conditionRecords.size());
  infos.numActions = static_cast<std::int16_t>(sdk->actionRecords.size());
  infos.numExpressions = static_cast<std::int16_t>(sdk->expressionRecords.size());
  infos.editDataSize = EditDataSize(*sdk);
  infos.objectFlags = 0;
  infos.windowProcPriority = kWindowProcPriority;
  infos.editorPreferences = 0;
  const std::string_view identifier = definition::TextOf((*sdk->definitionDocument)["Identifier"]);
  std::fill(std::begin(infos.identifier), std::end(infos.identifier), '\0');
  std::copy_n(identifier.begin(), std::min<std::size_t>(identifier.size(), 4), infos.identifier);
  infos.version = kObjectVersion;
  return true;
}

}  // namespace fetchling::plugin
