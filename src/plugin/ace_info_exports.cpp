// The editor's view of each action, condition and expression record. The host asks only for
// numbers below the counts it was given.
#include "editor/compatibility.hpp"
#include "frame/sdk.hpp"
#include "fusion/host_formats.hpp"

namespace {

const std::uint16_t* RecordFor(fusion::HostEditor* hostEditor, fetchling::frame::AceKind kind,
                               std::int16_t number) {
  if (!fetchling::editor::CanServe(hostEditor)) return nullptr;
  const auto& records = fetchling::frame::CurrentSdk()->Records(kind);
  if (number < 0 || static_cast<std::size_t>(number) >= records.size()) return nullptr;
  return records[number].HostView();
}

}  // namespace

FUSION_EXPORT const std::uint16_t* GetActionInfos(fusion::HostEditor* hostEditor,
                                                  std::int16_t number) {
  return RecordFor(hostEditor, fetchling::frame::AceKind::Action, number);
}

FUSION_EXPORT const std::uint16_t* GetConditionInfos(fusion::HostEditor* hostEditor,
                                                     std::int16_t number) {
  return RecordFor(hostEditor, fetchling::frame::AceKind::Condition, number);
}

FUSION_EXPORT const std::uint16_t* GetExpressionInfos(fusion::HostEditor* hostEditor,
                                                      std::int16_t number) {
  return RecordFor(hostEditor, fetchling::frame::AceKind::Expression, number);
}
