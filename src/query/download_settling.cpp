// Where a download's file goes when its query ends: over the target, or away.
#include "object/run_object.hpp"
#include "platform/files.hpp"
#include "platform/system_error.hpp"
#include "query/response_chain.hpp"
#include "text/utf.hpp"

namespace fetchling::object {

void RunObject::SettleDownload(QueryRecord& query) {
  if (!query.isFileDownload || !query.downloadFile) return;
  query::DownloadFileBuffer& file = *query.downloadFile;
  if (query.cancelToken.is_canceled()) {
    if (!query.deleteIncompleteDownload) {
      // The game asked to keep what arrived: it takes the target's place.
      const std::uint32_t error = file.MoveOverTarget();
      if (error != platform::kErrorSuccess) {
        ReportError(query::DownloadFileErrorText(query.downloadToPath, error),
                    u"Cancelling the query");
      }
      return;
    }
    // Only what this query wrote is deleted; the target keeps what it had.
    const std::string written = file.WrittenPath();
    const std::uint32_t error = file.Discard();
    if (error == platform::kErrorSuccess || isDestroying) return;
    const std::u16string systemText =
        platform::SystemErrorText(error).value_or(u"Couldn't write error message.");
    ReportError(text::WideTextStream()
                    << u"Couldn't delete the file \"" << text::Utf8ToUtf16(written)
                    << u"\", got file error " << error << u": " << systemText,
                u"Cancelling the query");
    return;
  }
  if (query.failed) {
    // The failure was reported; an incomplete body never reaches the target. A leftover of our
    // own that cannot be deleted is not worth a second report for the same query.
    file.Discard();
    return;
  }
  const std::uint32_t error = file.MoveOverTarget();
  if (error == platform::kErrorSuccess) return;
  query.failed = true;
  ReportError(query::DownloadFileErrorText(query.downloadToPath, error), query::kRunningAQuery);
}

}  // namespace fetchling::object
