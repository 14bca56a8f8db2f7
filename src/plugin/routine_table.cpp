// Which routine answers each action, condition and expression number.
#include "plugin/routine_table.hpp"

#include "definition/ace_kind.hpp"
#include "fetchling/object_numbers.hpp"
#include "object/run_object.hpp"
#include "plugin/sdk.hpp"

namespace fetchling::plugin {
namespace {

using definition::AceKind;
using namespace object_numbers;
using object::RunObject;

// One row of the table below: kind and number together name a slot, and routine is what that slot
// will point at. The slot stores the address of the row's routine member rather than a copy, so a
// row must outlive the definition record that points into it.
struct Routine {
  // Picks which of the record's three target vectors the row goes to. Numbering starts at zero
  // within each kind, so an action and a condition may share a number without clashing.
  AceKind kind;
  // The zero-based position of the entry in the definition's array for this kind, because
  // BuildTables sizes the targets and builds the records in that same order. Moving an entry
  // within the document therefore changes which routine answers it.
  int number;
  // Holds the converting call together with the signature Bind derives from the member's own type.
  // Changing a routine's parameters or result changes this signature too, and the definition's
  // entry has to declare the same shapes for Fits to accept it.
  BoundRoutine routine;
};

// Row order carries no meaning, since a row is placed by its kind and number; if two rows named
// the same slot, the later one would win. The array has static storage, which keeps the addresses
// handed to the record valid after WriteTargets returns. Bind matches plain member functions: a
// const or noexcept routine finds no Binder specialization and does not compile.
const Routine kRoutines[] = {
    {AceKind::Action, kAddItem, Bind<&RunObject::AddQueryItem>()},
    {AceKind::Action, kAddEncodedItem, Bind<&RunObject::AddQueryItemEncoded>()},
    {AceKind::Action, kSetBodyText, Bind<&RunObject::SetBodyText>()},
    {AceKind::Action, kSetBodyFile, Bind<&RunObject::SetBodyFile>()},
    {AceKind::Action, kSetBodyMemory, Bind<&RunObject::SetBodyMemory>()},
    {AceKind::Action, kDownloadTo, Bind<&RunObject::SetDownloadToPath>()},
    {AceKind::Action, kRunQueryDeprecated, Bind<&RunObject::RunQueryDeprecated>()},
    {AceKind::Action, kRunQuery, Bind<&RunObject::RunQuery>()},
    {AceKind::Action, kCancelQueries, Bind<&RunObject::CancelQueries>()},
    {AceKind::Action, kAddRequestHeader, Bind<&RunObject::AddRequestHeader>()},
    {AceKind::Action, kSetTimeout, Bind<&RunObject::SetTimeout>()},
    {AceKind::Action, kSetMaxRedirects, Bind<&RunObject::SetMaxRedirects>()},
    {AceKind::Action, kAcceptCompressed, Bind<&RunObject::AcceptCompressed>()},
    {AceKind::Action, kResumeDownload, Bind<&RunObject::ResumeDownload>()},
    {AceKind::Action, kCopyBodyToMemory, Bind<&RunObject::CopyBodyToMemory>()},
    {AceKind::Action, kRetryNextQuery, Bind<&RunObject::RetryNextQuery>()},
    {AceKind::Action, kRetryAnyMethod, Bind<&RunObject::RetryAnyMethod>()},
    {AceKind::Action, kSetDefaultHeader, Bind<&RunObject::SetDefaultHeader>()},
    {AceKind::Action, kRemoveDefaultHeader, Bind<&RunObject::RemoveDefaultHeader>()},
    {AceKind::Action, kRemoveAllDefaultHeaders, Bind<&RunObject::RemoveAllDefaultHeaders>()},
    {AceKind::Action, kDownloadOnlyIfChanged, Bind<&RunObject::DownloadOnlyIfChanged>()},
    {AceKind::Action, kSetProxy, Bind<&RunObject::SetProxy>()},
    {AceKind::Action, kClearCookies, Bind<&RunObject::ClearCookies>()},
    {AceKind::Action, kSaveCookies, Bind<&RunObject::SaveCookies>()},
    {AceKind::Action, kLoadCookies, Bind<&RunObject::LoadCookies>()},
    {AceKind::Action, kAddFormTextField, Bind<&RunObject::AddFormTextField>()},
    {AceKind::Action, kAddFormFileField, Bind<&RunObject::AddFormFileField>()},

    // "On error occurred" and "On any query completed OK" are raised only when they hold.
    {AceKind::Condition, kOnErrorOccurred, Bind<&RunObject::AlwaysTrue>()},
    {AceKind::Condition, kLastQueryHadFileUpload, Bind<&RunObject::LastQueryHadFileUpload>()},
    {AceKind::Condition, kLastQueryHadFileDownload, Bind<&RunObject::LastQueryHadFileDownload>()},
    {AceKind::Condition, kOnAnyQueryCompleted, Bind<&RunObject::AlwaysTrue>()},
    {AceKind::Condition, kOnQueryWithPrefixCompleted, Bind<&RunObject::LastQueryNameHasPrefix>()},
    {AceKind::Condition, kJsonPathExists, Bind<&RunObject::JsonPathExists>()},

    {AceKind::Expression, kErrorText, Bind<&RunObject::ErrorText>()},
    {AceKind::Expression, kErrorAction, Bind<&RunObject::ErrorAction>()},
    {AceKind::Expression, kRequestParam, Bind<&RunObject::RequestParam>()},
    {AceKind::Expression, kRequestQueryMethod, Bind<&RunObject::RequestQueryMethod>()},
    {AceKind::Expression, kRequestContentType, Bind<&RunObject::RequestContentType>()},
    {AceKind::Expression, kResponseContentType, Bind<&RunObject::ResponseContentType>()},
    {AceKind::Expression, kResponseContent, Bind<&RunObject::ResponseContent>()},
    {AceKind::Expression, kResponseDownloadToPath, Bind<&RunObject::ResponseDownloadToPath>()},
    {AceKind::Expression, kResponseSizeInBytes, Bind<&RunObject::ResponseSizeInBytes>()},
    {AceKind::Expression, kUrlEncode, Bind<&RunObject::UrlEncodeText>()},
    {AceKind::Expression, kUrlDecode, Bind<&RunObject::UrlDecodeText>()},
    {AceKind::Expression, kStringReplace, Bind<&RunObject::StringReplace>()},
    {AceKind::Expression, kRunningTotalQueries, Bind<&RunObject::RunningTotalQueries>()},
    {AceKind::Expression, kRunningDownloadingQueries,
     Bind<&RunObject::RunningDownloadingQueries>()},
    {AceKind::Expression, kRunningUploadingQueries, Bind<&RunObject::RunningUploadingQueries>()},
    {AceKind::Expression, kRunningPercentDownloaded, Bind<&RunObject::RunningPercentDownloaded>()},
    {AceKind::Expression, kRunningPercentUploaded, Bind<&RunObject::RunningPercentUploaded>()},
    {AceKind::Expression, kRunningNumBytesDownloaded,
     Bind<&RunObject::RunningNumBytesDownloaded>()},
    {AceKind::Expression, kRunningNumBytesUploaded, Bind<&RunObject::RunningNumBytesUploaded>()},
    {AceKind::Expression, kQueryName, Bind<&RunObject::QueryName>()},
    {AceKind::Expression, kResponseStatusCode, Bind<&RunObject::ResponseStatusCode>()},
    {AceKind::Expression, kResponseStatusText, Bind<&RunObject::ResponseStatusText>()},
    {AceKind::Expression, kErrorQueryName, Bind<&RunObject::ErrorQueryName>()},
    {AceKind::Expression, kResponseHeader, Bind<&RunObject::ResponseHeader>()},
    {AceKind::Expression, kResponseAllHeaders, Bind<&RunObject::ResponseAllHeaders>()},
    {AceKind::Expression, kResponseBodyByteCount, Bind<&RunObject::ResponseBodyByteCount>()},
    {AceKind::Expression, kJsonText, Bind<&RunObject::JsonText>()},
    {AceKind::Expression, kJsonNumber, Bind<&RunObject::JsonNumber>()},
    {AceKind::Expression, kJsonCount, Bind<&RunObject::JsonCount>()},
    {AceKind::Expression, kJsonMemberName, Bind<&RunObject::JsonMemberName>()},
    {AceKind::Expression, kJsonQuote, Bind<&RunObject::JsonQuote>()},
    {AceKind::Expression, kResponseHeaderCount, Bind<&RunObject::ResponseHeaderCount>()},
    {AceKind::Expression, kResponseHeaderName, Bind<&RunObject::ResponseHeaderName>()},
    {AceKind::Expression, kResponseHeaderValue, Bind<&RunObject::ResponseHeaderValue>()},
    {AceKind::Expression, kResponseNotModified, Bind<&RunObject::ResponseNotModified>()},
    {AceKind::Expression, kCookie, Bind<&RunObject::Cookie>()},
};

}  // namespace

// CreateRunObject calls this before it constructs the object and outside Guarded, so nothing here
// may throw: the loop stores pointers into vectors that BuildTables has already sized, and
// allocates nothing. Running it again for a further object writes the same addresses. The targets
// are shared by all instances, as the object is passed to the routine at call time.
void WriteTargets(Sdk& sdk) {
  // The entry must be taken by reference: a copy would end with its pass of the loop and leave the
  // slot pointing at a dead object.
  for (const Routine& entry : kRoutines) {
    // A definition file may declare fewer entries than the object has routines.
    std::vector<Target>& targets = sdk.Targets(entry.kind);
    // The conversion to unsigned lets one comparison cover both ends of the range, because a
    // negative number would become a huge one and fail it.
    const std::size_t number = static_cast<std::size_t>(entry.number);
    // With five declared actions the vector has slots 0 to 4, so a row numbered 4 is stored and
    // one numbered 5 is skipped. Growing the vector instead would give it targets without matching
    // records. A declared number that has no row keeps its null target. Signatures are not
    // compared here.
    if (number < targets.size()) targets[number] = &entry.routine;
  }
}

}  // namespace fetchling::plugin
