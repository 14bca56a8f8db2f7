// The editor's view of each action, condition and expression record. The host asks only for
// numbers below the counts it was given.
#include "fusion/host_formats.hpp"
#include "plugin/can_serve.hpp"
#include "plugin/sdk.hpp"

namespace {

// The lookup behind all three exports: null when the entry point may not answer or the number has
// no record. With 3 records, 0 to 2 give a host view, while -1 and 3 give null.
const std::uint16_t* RecordFor(fusion::HostEditor* hostEditor, fetchling::definition::AceKind kind,
                               std::int16_t number) {
  // Must come first: it rules out a null CurrentSdk(), which the next line dereferences.
  if (!fetchling::plugin::CanServe(hostEditor)) return nullptr;
  const auto& records = fetchling::plugin::CurrentSdk()->Records(kind);
  // The sign is tested before the cast, which would turn -1 into a huge size.
  if (number < 0 || static_cast<std::size_t>(number) >= records.size()) return nullptr;
  return records[number].HostView();
}

}  // namespace

FUSION_EXPORT const std::uint16_t* GetActionInfos(fusion::HostEditor* hostEditor,
                                                  std::int16_t number) {
  return RecordFor(hostEditor, fetchling::definition::AceKind::Action, number);
}

FUSION_EXPORT const std::uint16_t* GetConditionInfos(fusion::HostEditor* hostEditor,
                                                     std::int16_t number) {
  return RecordFor(hostEditor, fetchling::definition::AceKind::Condition, number);
}

FUSION_EXPORT const std::uint16_t* GetExpressionInfos(fusion::HostEditor* hostEditor,
                                                      std::int16_t number) {
  return RecordFor(hostEditor, fetchling::definition::AceKind::Expression, number);
}
