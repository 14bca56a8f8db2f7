// Progress of the running queries whose name starts with a prefix. Counters are read without a
// lock: each is the last whole value a worker thread stored.
#include <limits>

#include "object/run_object.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::object {
namespace {

constexpr std::uint64_t kLargestResult = std::numeric_limits<std::int32_t>::max();

struct Totals {
  bool matched = false;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

using Counter = std::atomic<std::uint64_t> QueryRecord::*;

struct Direction {
  Counter done;
  Counter total;
  const char16_t* percentAction;
  const char16_t* bytesAction;
  const char16_t* bytesUnit;  // the two "greater than 2GB" messages differ in this word
};

const Direction kDownload{&QueryRecord::bytesDownloaded, &QueryRecord::downloadTotal,
                          u"Getting query/queries progress in percentage downloaded",
                          u"Getting query/queries progress in bytes downloaded", u""};
const Direction kUpload{&QueryRecord::bytesUploaded, &QueryRecord::uploadTotal,
                        u"Getting query/queries progress in percentage uploaded",
                        u"Getting query/queries progress in bytes uploaded", u" bytes"};

template <typename Visit>
void ForEachMatching(const std::vector<QueryRecord*>& queries, std::u16string_view prefix,
                     Visit visit) {
  for (QueryRecord* query : queries) {
    if (text::StartsWithIgnoringAsciiCase(query->queryName, prefix)) visit(*query);
  }
}

Totals Sum(const std::vector<QueryRecord*>& queries, std::u16string_view prefix,
           const Direction& direction) {
  Totals totals;
  ForEachMatching(queries, prefix, [&](const QueryRecord& query) {
    totals.matched = true;
    totals.done += (query.*direction.done).load();
    totals.total += (query.*direction.total).load();
  });
  return totals;
}

std::int32_t CountUnfinished(const std::vector<QueryRecord*>& queries, std::u16string_view prefix,
                             const Direction& direction) {
  std::int32_t count = 0;
  ForEachMatching(queries, prefix, [&](const QueryRecord& query) {
    if ((query.*direction.done).load() < (query.*direction.total).load()) ++count;
  });
  return count;
}

void ReportNoMatch(RunObject& object, std::u16string_view prefix, const char16_t* action) {
  object.ReportError(text::WideTextStream()
                         << u"Couldn't find any queries with name starting with \"" << prefix
                         << u"\".",
                     action);
}

float Percent(RunObject& object, const std::vector<QueryRecord*>& queries,
              std::u16string_view prefix, const Direction& direction, bool reportNoMatch) {
  const Totals totals = Sum(queries, prefix, direction);
  if (!totals.matched) {
    if (reportNoMatch) ReportNoMatch(object, prefix, direction.percentAction);
    return 0.0f;
  }
  if (totals.total == 0) return 100.0f;
  // Not clamped: a query whose total is still unknown adds its bytes but no total.
  return static_cast<float>(static_cast<double>(totals.done) / static_cast<double>(totals.total) *
                            100.0);
}

std::int32_t Bytes(RunObject& object, const std::vector<QueryRecord*>& queries,
                   std::u16string_view prefix, const Direction& direction, bool reportNoMatch) {
  const Totals totals = Sum(queries, prefix, direction);
  if (!totals.matched) {
    if (reportNoMatch) ReportNoMatch(object, prefix, direction.bytesAction);
    return 0;
  }
  if (totals.done <= kLargestResult) return static_cast<std::int32_t>(totals.done);
  object.ReportError(text::WideTextStream()
                         << u"The total result was " << totals.done << direction.bytesUnit
                         << u", greater than 2GB, and could not be returned to Fusion.",
                     direction.bytesAction);
  return static_cast<std::int32_t>(kLargestResult);
}

}  // namespace

std::int32_t RunObject::RunningTotalQueries(const char16_t* prefix) {
  std::int32_t count = 0;
  ForEachMatching(runningQueries, prefix, [&](const QueryRecord&) { ++count; });
  return count;
}

std::int32_t RunObject::RunningDownloadingQueries(const char16_t* prefix) {
  return CountUnfinished(runningQueries, prefix, kDownload);
}

std::int32_t RunObject::RunningUploadingQueries(const char16_t* prefix) {
  return CountUnfinished(runningQueries, prefix, kUpload);
}

float RunObject::RunningPercentDownloaded(const char16_t* prefix) {
  return Percent(*this, runningQueries, prefix, kDownload, errorsWhenNoMatchingQueries);
}

float RunObject::RunningPercentUploaded(const char16_t* prefix) {
  return Percent(*this, runningQueries, prefix, kUpload, errorsWhenNoMatchingQueries);
}

std::int32_t RunObject::RunningNumBytesDownloaded(const char16_t* prefix) {
  return Bytes(*this, runningQueries, prefix, kDownload, errorsWhenNoMatchingQueries);
}

std::int32_t RunObject::RunningNumBytesUploaded(const char16_t* prefix) {
  return Bytes(*this, runningQueries, prefix, kUpload, errorsWhenNoMatchingQueries);
}

}  // namespace fetchling::object
