// The run-time entry points the host finds by name. Each hands over to the code that does the
// work; none lets an exception reach the host.
#include <memory>
#include <new>

#include "fusion/host_formats.hpp"
#include "object/run_object.hpp"
#include "plugin/guarded.hpp"
#include "plugin/routine_table.hpp"
#include "plugin/run_object_infos.hpp"
#include "plugin/sdk.hpp"

using fetchling::plugin::Guarded;
using fusion::EditData;
using fusion::HostEditor;
using fusion::HostWord;
using fusion::RunRecord;

namespace {

enum InfoCode : std::int32_t {
  kExtensionVersion = 0,
  kPluginVersion = 2,
  kMinimumBuild = 7,
  kUnicode = 8,
};

fetchling::object::RunObject* InstanceOf(RunRecord* runRecord) {
  return runRecord != nullptr ? static_cast<fetchling::object::RunObject*>(runRecord->runObject)
                              : nullptr;
}

}  // namespace

FUSION_EXPORT std::uint32_t GetInfos(std::int32_t code) {
  switch (code) {
    case kExtensionVersion:
      return 0x300;
    case kPluginVersion:
      return 0x100;
    case kMinimumBuild:
      return 254;
    case kUnicode:
      return 1;
    default:
      return 0;
  }
}

FUSION_EXPORT std::int32_t Initialize(HostEditor* hostEditor, std::int32_t /*quiet*/) {
  // The host is told the object cannot load.
  return Guarded<std::int32_t>(-1,
                               [&] { return fetchling::plugin::InitializeDefinition(hostEditor); });
}

FUSION_EXPORT std::int32_t Free(HostEditor* /*hostEditor*/) {
  return 0;
}

FUSION_EXPORT std::int16_t GetRunObjectInfos(HostEditor* /*hostEditor*/,
                                             fusion::RunObjectInfos* infos) {
  return infos != nullptr && fetchling::plugin::FillRunObjectInfos(*infos) ? 1 : 0;
}

FUSION_EXPORT std::uint16_t GetRunObjectDataSize(RunRecord* /*runRecord*/, EditData* /*editData*/) {
  return sizeof(RunRecord);
}

FUSION_EXPORT std::int16_t CreateRunObject(RunRecord* runRecord, EditData* editData,
                                           void* /*creationDetails*/) {
  // Without its object the instance answers every call with the default routines.
  runRecord->runObject = nullptr;
  if (fetchling::plugin::Sdk* sdk = fetchling::plugin::CurrentSdk()) {
    fetchling::plugin::WriteTargets(*sdk);
  }
  return Guarded<std::int16_t>(-1, [&] {
    // The host keeps the object through the record's raw pointer until DestroyRunObject.
    runRecord->runObject =
        std::make_unique<fetchling::object::RunObject>(runRecord, editData).release();
    return std::int16_t{0};
  });
}

FUSION_EXPORT std::int16_t DestroyRunObject(RunRecord* runRecord, std::int32_t /*fast*/) {
  std::unique_ptr<fetchling::object::RunObject> object(InstanceOf(runRecord));
  if (runRecord != nullptr) runRecord->runObject = nullptr;
  return 0;
}

FUSION_EXPORT std::int16_t HandleRunObject(RunRecord* runRecord) {
  fetchling::object::RunObject* object = InstanceOf(runRecord);
  if (object == nullptr) return 1;
  // When memory ran out while handing over an event, the next frame tries again.
  return Guarded<std::int16_t>(0, [object] { return static_cast<std::int16_t>(object->Handle()); });
}

FUSION_EXPORT std::int16_t DisplayRunObject(RunRecord* /*runRecord*/) {
  return 0;
}
FUSION_EXPORT std::int16_t PauseRunObject(RunRecord* /*runRecord*/) {
  return 0;
}
FUSION_EXPORT std::int16_t ContinueRunObject(RunRecord* /*runRecord*/) {
  return 0;
}
FUSION_EXPORT std::int16_t SaveRunObject(RunRecord* /*runRecord*/, HostWord /*file*/) {
  return 1;
}
FUSION_EXPORT std::int16_t LoadRunObject(RunRecord* /*runRecord*/, HostWord /*file*/) {
  return 1;
}
FUSION_EXPORT void StartApp(HostWord, HostWord) {}
FUSION_EXPORT void EndApp(HostWord, HostWord) {}
FUSION_EXPORT void StartFrame(HostWord, HostWord, HostWord) {}
FUSION_EXPORT void EndFrame(HostWord, HostWord, HostWord) {}

FUSION_EXPORT const std::uint16_t* GetDebugTree(RunRecord* /*runRecord*/) {
  // The object shows no items in the host's debugger.
  static const std::uint16_t kNoItems[] = {fusion::kDebugTreeEnd};
  return kNoItems;
}

FUSION_EXPORT void GetDebugItem(HostWord, HostWord, HostWord) {}
FUSION_EXPORT void EditDebugItem(HostWord, HostWord) {}
