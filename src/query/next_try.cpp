/*
 * Decides after a try whether the query is sent again and how long it waits first, then clears the
 * record for the next try. NextTryWait only reads the record, while ForgetTry changes it, so the
 * wait has to be asked for first: the status and Retry-After it reads go with the response that
 * ForgetTry replaces.
 */
#include "query/next_try.hpp"

#include <random>

#include "platform/file.hpp"
#include "query/library_text.hpp"
#include "text/utf.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

// From 0 to 1, different on every call and in every process.
double Jitter() {
  // One generator for each thread, seeded on that thread's first call, so concurrent calls share
  // no state and need no lock.
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

// What the answer's Retry-After asks for; nothing when it has none that can be read.
std::optional<std::chrono::milliseconds> AskedWait(const QueryRecord& query) {
  const web::http::http_headers& headers = query.response.message.headers();
  const auto found = headers.find(web::http::header_names::retry_after);
  if (found == headers.end()) return std::nullopt;
  return ReadRetryAfter(utility::conversions::to_utf8string(found->second),
                        std::chrono::system_clock::now());
}

}  // namespace

std::optional<std::chrono::milliseconds> NextTryWait(const QueryRecord& query, TryEnding ending) {
  const RetryPlan& plan = query.request.retry;
  const std::int32_t tries = query.tries;
  // The count includes the first send: with retries = 3, a fourth try is the last, since 4 > 3.
  if (query.cancelToken.is_canceled() || tries > plan.retries) return std::nullopt;
  if (!plan.anyMethod && !IsSafeToRepeat(query.request.method)) return std::nullopt;
  if (ending.failed && !ending.transient) return std::nullopt;
  if (!ending.failed) {
    if (!IsRetryableStatus(query.response.statusCode)) return std::nullopt;
    if (const std::optional<std::chrono::milliseconds> asked = AskedWait(query)) {
      if (*asked > kLongestRetryAfter) return std::nullopt;
      return *asked;
    }
  }
  return BackoffWait(tries, plan.firstWait, Jitter());
}

void ForgetTry(QueryRecord& query) {
  // Set before the counters are reset, so that a late report from the library does not add to them
  // during the wait.
  query.betweenTries = true;
  if (query.turn) query.turn->End();
  const std::shared_ptr<DownloadFileBuffer> file = query.response.downloadFile;
  std::uint64_t partBytes = 0;
  if (file && file->IsResumable()) {
    file->KeepPart();
    partBytes = platform::RegularFileSize(file->WrittenPath()).value_or(0);
  } else if (file) {
    file->Discard();
  }
  const std::uint64_t total = query.progress.downloadTotal;
  query.response = QueryResponse();
  query.response.downloadFile = file;
  QueryProgress& progress = query.progress;
  progress.bytesUploaded = 0;
  progress.uploadTotal = 0;
  progress.downloadOffset = 0;
  progress.downloadOffsetKnown = false;
  // Counted once: what the part holds is what the next try starts from.
  progress.bytesDownloaded = partBytes;
  // The larger of the two keeps the progress within its total: a part of 500 bytes gives 500 of
  // 2000, or 500 of 500 when no total was known.
  progress.downloadTotal = partBytes > 0 ? std::max(total, partBytes) : 0;
}

std::u16string WithTries(std::u16string report, std::int32_t tries) {
  if (tries <= 1) return report;
  const bool sentence = !report.empty() && report.back() == u'.';
  // The full stop moves behind the count: "Timed out." becomes "Timed out (after 3 tries)."
  if (sentence) report.pop_back();
  text::WideTextStream text;
  text << report << u" (after " << tries << u" tries)" << (sentence ? u"." : u"");
  return text.str();
}

}  // namespace fetchling::query
