// Progress of the running queries whose name starts with a prefix. Counters are read without a
// lock: each is the last whole value a worker thread stored. The counting is RunningQueries'.
#include <limits>

#include "query/query_engine.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

// The largest value the std::int32_t results can carry, 2147483647.
constexpr std::uint64_t kLargestResult = std::numeric_limits<std::int32_t>::max();

struct Direction {
  Transfer transfer;
  const char16_t* percentAction;
  const char16_t* bytesAction;
  const char16_t* bytesUnit;  // the two "greater than 2GB" messages differ in this word
};

const Direction kDownload{Transfer::Download,
                          u"Getting query/queries progress in percentage downloaded",
                          u"Getting query/queries progress in bytes downloaded", u""};
const Direction kUpload{Transfer::Upload, u"Getting query/queries progress in percentage uploaded",
                        u"Getting query/queries progress in bytes uploaded", u" bytes"};

// Uses the overload without a query name, as there is no query the error could belong to.
void ReportNoMatch(QueryOwner& owner, std::u16string_view prefix, const char16_t* action) {
  owner.ReportError((text::WideTextStream()
                     << u"Couldn't find any queries with name starting with \"" << prefix << u"\".")
                        .str(),
                    action);
}

float Percent(QueryOwner& owner, RunningQueries& queries, std::u16string_view prefix,
              const Direction& direction, bool reportNoMatch) {
  const PrefixProgress totals = queries.Progress(prefix, direction.transfer);
  if (totals.queries == 0) {
    if (reportNoMatch) ReportNoMatch(owner, prefix, direction.percentAction);
    return 0.0f;
  }
  if (totals.total == 0) return 100.0f;
  // Not clamped: a query whose total is still unknown adds its bytes but no total.
  return static_cast<float>(static_cast<double>(totals.done) / static_cast<double>(totals.total) *
                            100.0);
}

std::int32_t Bytes(QueryOwner& owner, RunningQueries& queries, std::u16string_view prefix,
                   const Direction& direction, bool reportNoMatch) {
  const PrefixProgress totals = queries.Progress(prefix, direction.transfer);
  if (totals.queries == 0) {
    if (reportNoMatch) ReportNoMatch(owner, prefix, direction.bytesAction);
    return 0;
  }
  if (totals.done <= kLargestResult) return static_cast<std::int32_t>(totals.done);
  owner.ReportError(
      (text::WideTextStream() << u"The total result was " << totals.done << direction.bytesUnit
                              << u", greater than 2GB, and could not be returned to Fusion.")
          .str(),
      direction.bytesAction);
  return static_cast<std::int32_t>(kLargestResult);
}

}  // namespace

std::int32_t QueryEngine::TotalQueries(std::u16string_view prefix) {
  return static_cast<std::int32_t>(running.Progress(prefix, Transfer::Download).queries);
}

std::int32_t QueryEngine::DownloadingQueries(std::u16string_view prefix) {
  return static_cast<std::int32_t>(running.Progress(prefix, Transfer::Download).unfinished);
}

std::int32_t QueryEngine::UploadingQueries(std::u16string_view prefix) {
  return static_cast<std::int32_t>(running.Progress(prefix, Transfer::Upload).unfinished);
}

// Without a match the result is 0, and the setting decides whether an error is reported too.
float QueryEngine::PercentDownloaded(std::u16string_view prefix) {
  return Percent(owner, running, prefix, kDownload, settings.errorsWhenNoMatchingQueries);
}

float QueryEngine::PercentUploaded(std::u16string_view prefix) {
  return Percent(owner, running, prefix, kUpload, settings.errorsWhenNoMatchingQueries);
}

std::int32_t QueryEngine::BytesDownloaded(std::u16string_view prefix) {
  return Bytes(owner, running, prefix, kDownload, settings.errorsWhenNoMatchingQueries);
}

std::int32_t QueryEngine::BytesUploaded(std::u16string_view prefix) {
  return Bytes(owner, running, prefix, kUpload, settings.errorsWhenNoMatchingQueries);
}

}  // namespace fetchling::query
