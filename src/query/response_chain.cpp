#include "query/response_chain.hpp"

#include <new>
#include <optional>
#include <stdexcept>

#include "platform/system_error.hpp"
#include "query/body_text.hpp"
#include "query/download_settling.hpp"
#include "query/library_text.hpp"
#include "query/response_limits.hpp"
#include "text/utf.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

using web::http::http_response;

// What the chain was waiting for: a failure means something different at each point.
enum class Stage {
  // The request or its headers: any failure is reported, even of a query the game cancelled.
  Headers,
  // The whole body: a failure of a query the game cancelled ends it quietly.
  Body,
  // The body decoded as text: a refused decoding leaves the text empty, without a report.
  Text,
};

// Thrown by a step that refuses a body the library received: the record says why.
class RefusedBody : public std::runtime_error {
 public:
  RefusedBody() : std::runtime_error("refused body") {}
};

// The headers have arrived. Gives the task of the whole body.
pplx::task<http_response> TakeHeaders(QueryRecord& query, Stage& stage,
                                      const http_response& headers) {
  query.response.message = headers;
  query.response.contentType = FromLibrary(headers.headers().content_type());
  query.progress.downloadTotal = headers.headers().content_length();
  if (!query.request.isFileDownload && query.progress.downloadTotal > query.request.textLimit) {
    // Announced too large: refused before any of the body is taken in.
    query.tooLarge = true;
    query.transferSource.cancel();
    throw RefusedBody();
  }
  if (query.request.isFileDownload) {
    // Even an empty body leaves a file; a failure here is reported once the body is in.
    query.response.downloadFile->Open();
  } else {
    query.response.bodyStream = headers.body();
  }
  stage = Stage::Body;
  return headers.content_ready();
}

// The body has arrived whole: checked, and decoded straight into the record when it is kept as
// text.
void ReceiveBody(QueryRecord& query, Stage& stage, const http_response& whole) {
  // The limit may have been passed as the last block arrived; a file may have failed to write.
  if (query.tooLarge) throw RefusedBody();
  if (query.request.isFileDownload) {
    if (query.response.downloadFile->Error() != 0) throw RefusedBody();
    return;
  }
  stage = Stage::Text;
  // Decoded by the response's content type, straight into the record: a body kept whole costs
  // its UTF-8 and one UTF-16 text at the most, never a second copy of either.
  query.response.content = BodyText(whole);
  // Its size in bytes as UTF-16.
  query.progress.downloadTotal = 2 * static_cast<std::uint64_t>(query.response.content.size());
}

// The report of the failure that ended the chain at `stage`; nothing when the query did not fail.
std::optional<std::u16string> Problem(const QueryRecord& query, Stage stage,
                                      const pplx::task<void>& outcome) {
  std::u16string problem;
  try {
    outcome.get();
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    // Memory ran out while the response was kept: an error, never an empty text that looks right.
    return std::u16string(kOutOfMemory);
  } catch (const std::exception& error) {
    problem = ExceptionText(error);
  } catch (...) {
    problem = stage == Stage::Headers ? u"The response could not be obtained."
                                      : u"The response body could not be received.";
  }
  if (query.tooLarge) problem = TooLargeText(query.request.textLimit);
  if (stage == Stage::Headers) return problem;
  if (stage == Stage::Text) return std::nullopt;
  const DownloadFileBuffer* file = query.response.downloadFile.get();
  if (file != nullptr && file->Error() != 0) {
    problem = DownloadFileErrorText(query.request.downloadToPath, file->Error());
  }
  if (problem.empty() || query.cancelToken.is_canceled()) return std::nullopt;
  return problem;
}

// Task-based, so that it sees every outcome: reports a failure once and hands the query back.
// Nothing may escape it, or the query would never be handed back.
void Conclude(QueryOwner& owner, const std::shared_ptr<QueryRecord>& query, Stage stage,
              const pplx::task<void>& outcome) {
  try {
    const std::optional<std::u16string> problem = Problem(*query, stage, outcome);
    if (problem) {
      query->failed = true;
      owner.ReportError(*problem, kRunningAQuery);
    }
  } catch (const std::bad_alloc&) {
    // Not even the report fits in memory; the query fails all the same.
    query->failed = true;
  }
  if (query->request.isFileDownload) {
    query->progress.bytesDownloaded = query->response.downloadFile->BytesWritten();
  } else if (stage != Stage::Text) {
    // No text was decoded: the size read is that of the empty text.
    query->progress.downloadTotal = 0;
  }
  // Its connection is free for the next request in line.
  if (query->client) query->client->Ended();
  query->finished = true;
  try {
    SettleDownload(owner, *query);
  } catch (const std::bad_alloc&) {  // NOLINT(bugprone-empty-catch): only its report was lost.
  }
  owner.FinishQuery(query);
}

}  // namespace

std::u16string DownloadFileErrorText(std::u16string_view target, std::uint32_t code) {
  const std::u16string systemText =
      platform::SystemErrorText(code).value_or(u"Couldn't write error message.");
  return (text::WideTextStream() << u"Couldn't write the download to the file \"" << target
                                 << u"\": " << systemText)
      .str();
}

void AttachResponseChain(QueryOwner& owner, std::shared_ptr<QueryRecord> query,
                         pplx::task<http_response> response) {
  // Steps run one after another, so the stage needs no lock; it outlives them all.
  const auto stage = std::make_shared<Stage>(Stage::Headers);
  // The owner outlives the chain: it waits for its running queries before it goes.
  QueryOwner* const to = &owner;
  response
      // The headers: the body's type and size, and where it goes.
      .then([query, stage](http_response headers) { return TakeHeaders(*query, *stage, headers); })
      // The whole body: checked, and decoded into the record when it is kept as text.
      .then([query, stage](http_response whole) { ReceiveBody(*query, *stage, whole); })
      // Whatever happened above: one report at most, and the query handed back.
      .then(
          [to, query, stage](pplx::task<void> outcome) { Conclude(*to, query, *stage, outcome); });
}

}  // namespace fetchling::query
