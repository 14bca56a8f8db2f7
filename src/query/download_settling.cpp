#include "query/download_settling.hpp"

#include "platform/files.hpp"
#include "platform/system_error.hpp"
#include "query/response_chain.hpp"
#include "query/target_validator_file.hpp"
#include "text/utf.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {

void SettleDownload(QueryOwner& owner, QueryRecord& query) {
  if (!query.request.isFileDownload || !query.response.downloadFile) return;
  DownloadFileBuffer& file = *query.response.downloadFile;
  const std::u16string& target = query.request.downloadToPath;
  // While the object is being destroyed its owner reports nothing.
  if (query.cancelToken.is_canceled()) {
    if (!query.deleteIncompleteDownload) {
      // The game asked to keep what arrived: it waits as TARGET.part for a resumable download to
      // continue it, and the target keeps what it had.
      const std::uint32_t error = file.KeepPart();
      if (error != platform::kErrorSuccess) {
        owner.ReportError(DownloadFileErrorText(target, error), u"Cancelling the query",
                          query.request.name);
      }
      return;
    }
    // Only what this query wrote is deleted; the target keeps what it had.
    const std::string written = file.WrittenPath();
    const std::uint32_t error = file.Discard();
    if (error == platform::kErrorSuccess) return;
    const std::u16string systemText =
        platform::SystemErrorText(error).value_or(u"Couldn't write error message.");
    owner.ReportError(
        (text::WideTextStream() << u"Couldn't delete the file \"" << text::Utf8ToUtf16(written)
                                << u"\", got file error " << error << u": " << systemText)
            .str(),
        u"Cancelling the query", query.request.name);
    return;
  }
  if (query.failed && file.IsResumable() && !query.response.dropPart) {
    // What arrived stays in the part file for the next download to continue.
    file.KeepPart();
    return;
  }
  if (query.failed) {
    // The failure was reported; an incomplete body never reaches the target. A leftover of our
    // own that cannot be deleted is not worth a second report for the same query.
    file.Discard();
    return;
  }
  const std::uint32_t error = file.MoveOverTarget();
  if (error == platform::kErrorSuccess) {
    // Only the validator of the bytes now in the target is kept; any other was deleted in the
    // move.
    if (file.ReplacedTarget() && query.request.onlyIfChanged && query.response.targetValidator) {
      RecordTargetValidator(text::Utf16ToUtf8(target), *query.response.targetValidator);
    }
    return;
  }
  query.failed = true;
  owner.ReportError(DownloadFileErrorText(target, error), kRunningAQuery, query.request.name);
}

}  // namespace fetchling::query
