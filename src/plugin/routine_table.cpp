// Which routine answers each action, condition and expression number.
#include "frame/ace_kind.hpp"
#include "frame/sdk.hpp"
#include "object/run_object.hpp"

namespace fetchling::object {
namespace {

using frame::AceKind;
using frame::Bind;

struct Routine {
  AceKind kind;
  int number;
  frame::BoundRoutine routine;
};

const Routine kRoutines[] = {
    {AceKind::Action, 0, Bind<&RunObject::AddQueryItem>()},
    {AceKind::Action, 1, Bind<&RunObject::AddQueryItemEncoded>()},
    {AceKind::Action, 2, Bind<&RunObject::SetBodyText>()},
    {AceKind::Action, 3, Bind<&RunObject::SetBodyFile>()},
    {AceKind::Action, 4, Bind<&RunObject::SetBodyMemory>()},
    {AceKind::Action, 5, Bind<&RunObject::SetDownloadToPath>()},
    {AceKind::Action, 6, Bind<&RunObject::RunQueryDeprecated>()},
    {AceKind::Action, 7, Bind<&RunObject::RunQuery>()},
    {AceKind::Action, 8, Bind<&RunObject::CancelQueries>()},

    // "On error occurred" and "On any query completed OK" are raised only when they hold.
    {AceKind::Condition, 0, Bind<&RunObject::AlwaysTrue>()},
    {AceKind::Condition, 1, Bind<&RunObject::LastQueryHadFileUpload>()},
    {AceKind::Condition, 2, Bind<&RunObject::LastQueryHadFileDownload>()},
    {AceKind::Condition, 3, Bind<&RunObject::AlwaysTrue>()},
    {AceKind::Condition, 4, Bind<&RunObject::LastQueryNameHasPrefix>()},

    {AceKind::Expression, 0, Bind<&RunObject::ErrorText>()},
    {AceKind::Expression, 1, Bind<&RunObject::ErrorAction>()},
    {AceKind::Expression, 2, Bind<&RunObject::RequestParam>()},
    {AceKind::Expression, 3, Bind<&RunObject::RequestQueryMethod>()},
    {AceKind::Expression, 4, Bind<&RunObject::RequestContentType>()},
    {AceKind::Expression, 5, Bind<&RunObject::ResponseContentType>()},
    {AceKind::Expression, 6, Bind<&RunObject::ResponseContent>()},
    {AceKind::Expression, 7, Bind<&RunObject::ResponseDownloadToPath>()},
    {AceKind::Expression, 8, Bind<&RunObject::ResponseSizeInBytes>()},
    {AceKind::Expression, 9, Bind<&RunObject::UrlEncodeText>()},
    {AceKind::Expression, 10, Bind<&RunObject::UrlDecodeText>()},
    {AceKind::Expression, 11, Bind<&RunObject::StringReplace>()},
    {AceKind::Expression, 12, Bind<&RunObject::RunningTotalQueries>()},
    {AceKind::Expression, 13, Bind<&RunObject::RunningDownloadingQueries>()},
    {AceKind::Expression, 14, Bind<&RunObject::RunningUploadingQueries>()},
    {AceKind::Expression, 15, Bind<&RunObject::RunningPercentDownloaded>()},
    {AceKind::Expression, 16, Bind<&RunObject::RunningPercentUploaded>()},
    {AceKind::Expression, 17, Bind<&RunObject::RunningNumBytesDownloaded>()},
    {AceKind::Expression, 18, Bind<&RunObject::RunningNumBytesUploaded>()},
    {AceKind::Expression, 19, Bind<&RunObject::QueryName>()},
};

}  // namespace

void RunObject::WriteTargets() {
  frame::Sdk* sdk = frame::CurrentSdk();
  if (sdk == nullptr) return;
  for (const Routine& entry : kRoutines) {
    // A definition file may declare fewer entries than the object has routines.
    std::vector<frame::Target>& targets = sdk->Targets(entry.kind);
    const std::size_t number = static_cast<std::size_t>(entry.number);
    if (number < targets.size()) targets[number] = &entry.routine;
  }
}

}  // namespace fetchling::object
