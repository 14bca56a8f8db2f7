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

std::uint32_t EditDataSize(const definition::JsonValue& properties) {
  std::uint32_t size = fusion::kPropertyAreaOffset;
  // Past the host's limit the exact figure does not matter, and it cannot wrap.
  for (unsigned i = 0; i < definition::Length(properties) && size <= kMaxEditDataSize; ++i) {
    const std::string_view type = definition::TextOf(properties[static_cast<int>(i)]["Type"]);
    const bool isText = text::EqualsIgnoringAsciiCase(type, "Text") ||
                        text::EqualsIgnoringAsciiCase(type, "Editbox String");
    size += (isText ? kTextPropertySize : kOtherPropertySize) + 1;
  }
  return size;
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
  // Loading refused every definition whose size does not fit.
  infos.editDataSize = static_cast<std::uint16_t>(EditDataSize(sdk->Language()["Properties"]));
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
