// Cancelling running queries by name, and deleting the download of a cancelled query.
#include "object/run_object.hpp"
#include "platform/files.hpp"
#include "platform/system_error.hpp"
#include "query/detached_task.hpp"
#include "text/ascii_case.hpp"
#include "text/utf.hpp"

namespace fetchling::object {

void RunObject::CancelQueries(const char16_t* prefix, std::int32_t deleteIncomplete) {
  for (QueryRecord* query : runningQueries) {
    if (!text::StartsWithIgnoringAsciiCase(query->queryName, prefix)) continue;
    // An ended query cannot be cancelled, and a second cancel changes nothing, not even the mark.
    if (query->finished || query->failed || query->cancelToken.is_canceled()) continue;
    query->deleteIncompleteDownload = deleteIncomplete != 0;
    query->cancelSource.cancel();
  }
}

}  // namespace fetchling::object

namespace fetchling::object {

void RunObject::DeleteIncompleteDownload(QueryRecord& query) {
  if (!query.cancelToken.is_canceled() || !query.deleteIncompleteDownload ||
      query.downloadToPath.empty()) {
    return;
  }
  if (query.downloadFileStream.is_valid() && query.downloadFileStream.is_open()) {
    query::Detach(query.downloadFileStream.close());
  }
  const std::string path = text::Utf16ToUtf8(query.downloadToPath);
  const std::uint32_t error = platform::DeleteFile(path);
  if (error == platform::kErrorSuccess || isDestroying) return;
  // There was no file to delete: the response never arrived.
  if (error == platform::kErrorFileNotFound && !platform::FileExists(path)) return;
  const std::u16string systemText =
      platform::SystemErrorText(error).value_or(u"Couldn't write error message.");
  ReportError(text::WideTextStream() << u"Couldn't delete the file \"" << query.downloadToPath
                                     << u"\", got file error " << error << u": " << systemText,
              u"Cancelling the query");
}

}  // namespace fetchling::object
