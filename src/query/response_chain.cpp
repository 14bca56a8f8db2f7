#include "query/response_chain.hpp"

#include <chrono>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/freed_memory.hpp"
#include "platform/system_error.hpp"
#include "query/body_length.hpp"
#include "query/body_text.hpp"
#include "query/cancel_first.hpp"
#include "query/download_settling.hpp"
#include "query/entity_validator.hpp"
#include "query/inline_step.hpp"
#include "query/library_failure.hpp"
#include "query/library_text.hpp"
#include "query/next_try.hpp"
#include "query/proxy_answer.hpp"
#include "query/response_limits.hpp"
#include "query/resume_answer.hpp"
#include "text/ascii_case.hpp"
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
  // The report when the refusal is told as it is (UTF-8); `transient` when another try may get
  // the whole body.
  explicit RefusedBody(const std::string& report, bool transient = false)
      : std::runtime_error(report), transient(transient) {}
  const bool transient = false;
};

// A failure to report, and whether another try may not meet it.
struct Failure {
  std::u16string report;
  bool transient = false;
};

// What a chain shares from one try to the next.
struct Tries {
  std::shared_ptr<OwnerLink> owner;
  std::shared_ptr<QueryRecord> query;
  // How each try is sent; with a timer, the game asked for retries.
  QueueTry queue;
  std::weak_ptr<RetryTimer> timer;
  bool retries = false;
};

// Whether an answer's body is the file the game asked for: only a 2xx answer's, and not one that
// has no body by its nature (a HEAD request's, a 204). Any other body is the server's message.
bool CarriesTheFile(const QueryRecord& query, std::uint16_t status) {
  return status >= 200 && status <= 299 && status != 204 &&
         !text::EqualsIgnoringAsciiCase(query.request.method, std::u16string_view(u"HEAD"));
}

// A resumable download learns from the status whether its body continues the part file.
void PlaceResumedBody(QueryRecord& query, const http_response& headers) {
  DownloadFileBuffer& file = *query.response.downloadFile;
  struct OffsetKnown {
    QueryProgress& progress;
    ~OffsetKnown() { progress.downloadOffsetKnown = true; }
  } offsetKnown{query.progress};
  if (!CarriesTheFile(query, query.response.statusCode) && query.response.statusCode != 416) {
    // The part stays as it was; an error status is the game's to read, and an error. So is any
    // other status, but the "not modified" the game asked for.
    query.response.refusedStatus =
        !(query.response.statusCode >= 200 && query.response.statusCode <= 299) &&
        !query.response.notModified;
    file.Place(PartPlacement::Memory, query.request.textLimit);
    return;
  }
  const ResumeAnswer answer = ReadResumeAnswer(
      query.response.statusCode, query.response.reasonPhrase, headers.headers(), file.PartBytes());
  // The whole file is vouched for by the answer that sent it all, or that sent the rest of the
  // same file the part came from; a part completed without a body (416) is vouched for by none.
  const std::optional<EntityValidator> validator = ResponseValidator(headers.headers());
  const bool samePart =
      validator && !file.SavedValidator().empty() && validator->value == file.SavedValidator();
  if (answer.placement == PartPlacement::Restart ||
      (answer.placement == PartPlacement::Append && samePart)) {
    query.response.targetValidator = validator;
  }
  query.progress.downloadOffset = answer.offset;
  query.progress.downloadTotal = answer.placement == PartPlacement::Complete
                                     ? answer.offset
                                     : answer.offset + headers.headers().content_length();
  file.Place(answer.placement);
  if (!answer.problem) return;
  query.response.dropPart = answer.dropPart;
  // None of the body is wanted.
  query.transferSource.cancel();
  throw RefusedBody(text::Utf16ToUtf8(*answer.problem));
}

// The headers have arrived. Gives the task of the whole body.
pplx::task<http_response> TakeHeaders(QueryRecord& query, Stage& stage,
                                      const http_response& headers) {
  query.response.message = headers;
  query.response.statusCode = headers.status_code();
  query.response.reasonPhrase = FromLibrary(headers.reason_phrase());
  query.response.contentType = FromLibrary(headers.headers().content_type());
  query.progress.downloadTotal = headers.headers().content_length();
  if (!query.request.isFileDownload && query.progress.downloadTotal > query.request.textLimit) {
    // Announced too large: refused before any of the body is taken in.
    query.tooLarge = true;
    query.transferSource.cancel();
    throw RefusedBody();
  }
  if (query.request.isFileDownload) {
    const std::optional<EntityValidator> validator = ResponseValidator(headers.headers());
    query.response.downloadFile->SetValidator(validator ? validator->value : std::string());
    query.response.notModified = query.request.sentValidator.has_value() &&
                                 query.response.statusCode == web::http::status_codes::NotModified;
  }
  if (query.request.isFileDownload && query.response.downloadFile->IsResumable()) {
    PlaceResumedBody(query, headers);
  } else if (query.request.isFileDownload) {
    const bool carriesTheFile = CarriesTheFile(query, query.response.statusCode);
    if (carriesTheFile) query.response.targetValidator = ResponseValidator(headers.headers());
    // Even an empty body leaves a file; a failure here is reported once the body is in.
    query.response.downloadFile->Place(
        carriesTheFile ? PartPlacement::Beside : PartPlacement::Memory, query.request.textLimit);
  } else {
    query.response.bodyStream = headers.body();
  }
  stage = Stage::Body;
  return CancelFirst(headers.content_ready(), query.transferSource.get_token());
}

// The bytes of a whole body, taken out of the library's buffer, which lets its blocks go: with
// the text decoded from them, a large body must not cost its size once more in blocks held free.
std::vector<std::uint8_t> TakeBytes(const http_response& whole) {
  // Below this, what the blocks held is not worth a walk through the allocator's memory.
  constexpr std::size_t kReturnedFrom = 1024 * 1024;
  concurrency::streams::streambuf<std::uint8_t> body = whole.body().streambuf();
  std::vector<std::uint8_t> bytes(body.in_avail());
  // The whole body is in the buffer already: this never waits.
  if (!bytes.empty()) body.getn(bytes.data(), bytes.size()).get();
  if (bytes.size() >= kReturnedFrom) platform::ReturnFreedMemory();
  return bytes;
}

// A body in memory this large is taken and decoded off the thread that received it.
constexpr std::size_t kLargeBody = 1024 * 1024;

// The body has arrived whole: checked, and kept when it is the game's, its bytes as they came
// and its text decoded by the content type.
void ReceiveBody(QueryRecord& query, Stage& stage, const http_response& whole) {
  // The limit may have been passed as the last block arrived; a file may have failed to write.
  if (query.tooLarge) throw RefusedBody();
  if (query.request.isFileDownload) {
    DownloadFileBuffer& file = *query.response.downloadFile;
    if (file.Error() != 0) throw RefusedBody();
    if (BodyBrokeOff(query, whole)) throw RefusedBody(kBodyBrokeOff, true);
    // Not the file: the server's message, kept as the text.
    if (!file.InMemory()) return;
    query.response.keptAsText = true;
    query.response.bytes = file.TakeMemory();
  } else {
    query.response.bytes = TakeBytes(whole);
    if (BodyBrokeOff(query, whole)) throw RefusedBody(kBodyBrokeOff, true);
  }
  stage = Stage::Text;
  std::optional<std::u16string> text = BodyText(query.response.contentType, query.response.bytes);
  // A refused decoding leaves the text empty, without a report, as a failure at this stage does.
  if (!text) return;
  query.response.content = std::move(*text);
  // Its size in bytes as UTF-16; a download's size is that of its file.
  if (!query.request.isFileDownload) {
    query.progress.downloadTotal = 2 * static_cast<std::uint64_t>(query.response.content.size());
  }
}

// The failure that ended the chain at `stage`; nothing when the query did not fail.
std::optional<Failure> Problem(const QueryRecord& query, Stage stage,
                               const pplx::task<void>& outcome) {
  Failure problem;
  try {
    outcome.get();
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    // Memory ran out while the response was kept: an error, never an empty text that looks right.
    return Failure{kOutOfMemory};
  } catch (const web::http::http_exception& error) {
    // A timeout the game chose is told in its own words; the library's default keeps the
    // library's text, as games made before could see it.
    const LibraryFailure failure = ReadLibraryFailure(error, stage != Stage::Headers);
    const std::optional<std::int32_t> timeout = query.request.timeoutSeconds;
    problem.report = timeout && failure.timedOut
                         ? TimedOutText(*timeout)
                         : ProxyFailureText(query.request.proxy, failure.text);
    problem.transient = failure.transient;
  } catch (const RefusedBody& refusal) {
    problem = Failure{ExceptionText(refusal), refusal.transient};
  } catch (const std::exception& error) {
    problem.report = ExceptionText(error);
  } catch (...) {
    problem.report = stage == Stage::Headers ? u"The response could not be obtained."
                                             : u"The response body could not be received.";
  }
  if (query.tooLarge) problem = Failure{TooLargeText(query.request.textLimit)};
  if (stage == Stage::Headers) return problem;
  if (stage == Stage::Text) return std::nullopt;
  DownloadFileBuffer* file = query.response.downloadFile.get();
  if (file != nullptr && file->Error() != 0) {
    problem = Failure{DownloadFileErrorText(query.request.downloadToPath, file->Error())};
  }
  if (problem.report.empty() || query.cancelToken.is_canceled()) return std::nullopt;
  return problem;
}

// The report of an error status, for a game that asked for one; checked once the whole body has
// arrived, so that the game can still read what the server said.
std::optional<std::u16string> ErrorStatus(const QueryRecord& query) {
  const std::uint16_t status = query.response.statusCode;
  if (query.cancelToken.is_canceled()) return std::nullopt;
  // The proxy's own answer: whatever the game asked for, the query did not reach the server.
  if (status == 407 && ThroughProxy(query.request.proxy)) return kProxyAuthentication;
  const bool refused = query.response.refusedStatus;
  if (!refused && (!query.request.errorStatusesAreErrors || status < 400 || status > 599)) {
    return std::nullopt;
  }
  return ServerAnsweredText(status, query.response.reasonPhrase);
}

void Chain(const std::shared_ptr<Tries>& tries, pplx::task<http_response> response);

// Chains a try's reception on a pool thread, where nothing may escape. When not even the chain
// fits in memory, the query ends at once, failed, so that it still has its one outcome: a chain
// that throws has not reached its last step, which alone finishes the query.
void ChainOrGiveUp(const std::shared_ptr<Tries>& tries, pplx::task<http_response> response) {
  try {
    Chain(tries, std::move(response));
    return;
  } catch (const std::bad_alloc&) {  // NOLINT(bugprone-empty-catch): the query ends below.
  }
  QueryRecord& query = *tries->query;
  query.failed = true;
  if (query.turn) query.turn->End();
  query.finished = true;
  try {
    tries->owner->FinishQuery(tries->query);
  } catch (const std::bad_alloc&) {  // NOLINT(bugprone-empty-catch)
    // Nothing is left to tell the game with; the object's destruction stops waiting for the query
    // at its bound.
  }
}

// Sends the query again once `wait` has passed, unless it is cancelled first; false when no wait
// can be had (the object is going).
bool TryAgain(const std::shared_ptr<Tries>& tries, std::chrono::milliseconds wait) {
  const std::shared_ptr<RetryTimer> timer = tries->timer.lock();
  if (!timer) return false;
  QueryRecord& query = *tries->query;
  ForgetTry(query);
  // Not inline: a cancel on the game's thread ends the wait.
  timer->Wait(wait, query.cancelToken).then([tries](pplx::task<void> waited) {
    try {
      waited.get();
      // A cancel as the wait ended sends nothing either.
      if (tries->query->cancelToken.is_canceled()) {
        throw web::http::http_exception(static_cast<int>(std::errc::operation_canceled),
                                        std::generic_category());
      }
      tries->queue([tries](TryResponse response) { ChainOrGiveUp(tries, std::move(response)); });
    } catch (...) {
      ChainOrGiveUp(tries, pplx::task_from_exception<http_response>(std::current_exception()));
    }
  });
  return true;
}

// Task-based, so that it sees every outcome: sends the query again when the try is worth another,
// or reports a failure once and hands the query back. Nothing may escape it, or the query would
// never be handed back.
void Conclude(const std::shared_ptr<Tries>& tries, Stage stage, const pplx::task<void>& outcome) {
  QueryOwner& owner = *tries->owner;
  const std::shared_ptr<QueryRecord>& query = tries->query;
  // A status the game is told of as an error comes after the query, whose response it reads.
  std::optional<std::u16string> statusProblem;
  try {
    std::optional<Failure> problem = Problem(*query, stage, outcome);
    if (tries->retries) {
      const TryEnding ending{problem.has_value(), problem && problem->transient};
      if (const auto wait = NextTryWait(*query, ending); wait && TryAgain(tries, *wait)) return;
    }
    if (!problem) statusProblem = ErrorStatus(*query);
    if (problem || statusProblem) query->failed = true;
    if (statusProblem) statusProblem = WithTries(std::move(*statusProblem), query->tries);
    if (problem) {
      owner.ReportError(WithTries(std::move(problem->report), query->tries), kRunningAQuery,
                        query->request.name);
    }
  } catch (const std::bad_alloc&) {
    // Not even the report fits in memory; the query fails all the same.
    query->failed = true;
  }
  if (query->request.isFileDownload) {
    query->progress.bytesDownloaded = query->response.downloadFile->BytesOnDisk();
    // The game's size is that of what the file holds, not the announced length: none for an
    // answer that is not the file (HEAD, 204, an error status), the decoded size of a compressed
    // body.
    if (!query->failed || query->response.keptAsText || query->request.compressed)
      query->progress.downloadTotal = query->progress.bytesDownloaded.load();
  } else if (stage != Stage::Text) {
    // No text was decoded: the size read is that of the empty text.
    query->progress.downloadTotal = 0;
  }
  // Its connection is free for the next request in line.
  if (query->turn) query->turn->End();
  query->finished = true;
  try {
    SettleDownload(owner, *query);
  } catch (const std::bad_alloc&) {  // NOLINT(bugprone-empty-catch): only its report was lost.
  }
  if (statusProblem) {
    owner.FinishQueryThenReport(query, *statusProblem, kRunningAQuery);
  } else {
    owner.FinishQuery(query);
  }
}

// One try's reception.
void Chain(const std::shared_ptr<Tries>& tries, pplx::task<http_response> response) {
  const std::shared_ptr<QueryRecord>& query = tries->query;
  // Steps run one after another, so the stage needs no lock; it outlives them all.
  const auto stage = std::make_shared<Stage>(Stage::Headers);
  // A cancel once the body flows ends the query as one cancelled in its body: quietly, and with
  // what arrived kept when the game asked for that. Until then it ends the wait at once.
  // Held weakly: the callback stays registered on the query's own token.
  const std::weak_ptr<QueryRecord> weak = query;
  // Each step runs on the thread that ended the one before. The chain is made on a pool thread,
  // and CancelFirst's task ends on one, also when a cancel ends it.
  pplx::task<http_response> headers =
      CancelFirst(std::move(response), query->transferSource.get_token(), [weak] {
        const std::shared_ptr<QueryRecord> held = weak.lock();
        return held && held->progress.LatestBodyArriving();
      });
  // The headers: the body's type and size, and where it goes.
  pplx::task<http_response> whole = ThenInline(
      headers, [query, stage](http_response taken) { return TakeHeaders(*query, *stage, taken); });
  // The whole body: checked, and kept in the record when it is the game's.
  pplx::task<void> received = ThenInline(whole, [query, stage](http_response body) {
    // The library's I/O thread, which this may be, serves every socket: a large body in memory is
    // taken and decoded on a pool thread, not while the other transfers wait.
    if (!query->request.isFileDownload && body.body().streambuf().in_avail() >= kLargeBody) {
      return pplx::create_task([query, stage, body] { ReceiveBody(*query, *stage, body); });
    }
    ReceiveBody(*query, *stage, body);
    return pplx::task_from_result();
  });
  // Whatever happened above: another try, or one report at most and the query handed back.
  ThenInline(received,
             [tries, stage](pplx::task<void> outcome) { Conclude(tries, *stage, outcome); });
}

}  // namespace

std::u16string TimedOutText(std::int32_t seconds) {
  return (text::WideTextStream() << u"The query timed out after waiting " << seconds
                                 << (seconds == 1 ? u" second" : u" seconds")
                                 << u" for the server.")
      .str();
}

std::u16string ServerAnsweredText(std::uint16_t status, std::u16string_view reason) {
  text::WideTextStream message;
  message << u"The server answered " << status;
  if (!reason.empty()) message << u" " << reason;
  message << u".";
  return message.str();
}

std::u16string DownloadFileErrorText(std::u16string_view target, std::uint32_t code) {
  const std::u16string systemText =
      platform::SystemErrorText(code).value_or(u"Couldn't write error message.");
  return (text::WideTextStream() << u"Couldn't write the download to the file \"" << target
                                 << u"\": " << systemText)
      .str();
}

void SendTries(std::shared_ptr<OwnerLink> owner, std::shared_ptr<QueryRecord> query, QueueTry queue,
               const std::shared_ptr<RetryTimer>& timer) {
  const auto tries = std::make_shared<Tries>(
      Tries{std::move(owner), std::move(query), std::move(queue), timer, timer != nullptr});
  tries->queue([tries](TryResponse response) { ChainOrGiveUp(tries, std::move(response)); });
}

void AttachResponseChain(std::shared_ptr<OwnerLink> owner, std::shared_ptr<QueryRecord> query,
                         pplx::task<http_response> response) {
  // The chain's steps run on the thread that ends the step before, and this response may end on
  // any thread: it is passed on by a pool thread, and the chain made on one.
  const auto tries =
      std::make_shared<Tries>(Tries{std::move(owner), std::move(query), {}, {}, false});
  pplx::task<http_response> passed =
      response.then([](pplx::task<http_response> ended) { return ended; });
  pplx::create_task([tries, passed] { ChainOrGiveUp(tries, passed); });
}

}  // namespace fetchling::query
