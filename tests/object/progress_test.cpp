// The progress figures over running queries, from counters the tests set as the worker threads
// would.
#include <gtest/gtest.h>

#include <cstdint>

#include "fake_run_host.hpp"
#include "fetchling/object_numbers.hpp"

namespace {

using fetchling::object::RunObject;
using fetchling::query::QueryRecord;
using fetchling_test::FakeRunHost;

constexpr std::chrono::seconds kGenerous{20};
using fetchling::object_numbers::kErrorsWhenNoMatchingQueries;

// The tests fill these by position: bytes so far and then the total, first for the download and
// then for the upload. A total of 0 means it isn't known yet.
struct Counters {
  const char16_t* name;
  std::uint64_t downloaded, downloadTotal, uploaded, uploadTotal;
};

// Running queries with the given counters; they leave the list when the host takes their ends.
class RunningQueries {
 public:
  // The host must be declared before this object, since the destructor still uses it to finish and
  // drain the queries.
  RunningQueries(FakeRunHost& host, std::initializer_list<Counters> counters) : host_(host) {
    for (const Counters& c : counters) {
      auto query = std::make_shared<QueryRecord>();
      query->request.url = u"http://127.0.0.1/";
      query->request.name = c.name;
      query->progress.bytesDownloaded = c.downloaded;
      query->progress.downloadTotal = c.downloadTotal;
      query->progress.bytesUploaded = c.uploaded;
      query->progress.uploadTotal = c.uploadTotal;
      host.Object().RegisterRunningQuery(query);
      queries_.push_back(query);
    }
  }
  // FinishQuery alone doesn't shorten the running list; the count falls as Handle takes the queued
  // ends. Draining to 0 therefore also raises the completion events, on whatever handler is set by
  // then.
  ~RunningQueries() {
    for (const std::shared_ptr<QueryRecord>& query : queries_) host_.Object().FinishQuery(query);
    EXPECT_TRUE(
        host_.DrainUntil([&] { return host_.Object().RunningTotalQueries(u"") == 0; }, kGenerous));
  }

 private:
  FakeRunHost& host_;
  std::vector<std::shared_ptr<QueryRecord>> queries_;
};

// The error events the object has queued so far, as "text|action"; they are all queued on this
// thread by the expressions themselves.
std::vector<std::u16string> Errors(FakeRunHost& host) {
  std::vector<std::u16string> errors;
  // The handler refers to the local vector, so it has to be replaced before returning. Otherwise
  // the completions raised later by ~RunningQueries would write into a vector that no longer
  // exists.
  host.OnEvent([&](int) {
    errors.push_back(FakeRunHost::Text(host.Object().ErrorText()) + u"|" +
                     FakeRunHost::Text(host.Object().ErrorAction()));
  });
  // One call takes one entry, so this loops until Handle answers 1. It has to run while the
  // queries are still running, or their completions would be mixed in with the errors.
  while (host.Object().Handle() == 0) {
  }
  host.OnEvent([](int) {});
  return errors;
}

// Matching ignores case: "dl" finds both "DL_a" and "dl", and so does "DL".
TEST(Progress, CountsAndSumsOverQueriesMatchingThePrefix) {
  FakeRunHost host;
  RunObject& object = host.Object();
  const RunningQueries running(host, {{u"DL_a", 50, 200, 10, 10},
                                      {u"dl", 200, 200, 0, 40},
                                      {u"d", 7, 9, 3, 4},
                                      {u"upload", 1, 0, 5, 90}});
  EXPECT_EQ(object.RunningTotalQueries(u"dl"), 2) << "'d' is shorter than the prefix";
  EXPECT_EQ(object.RunningTotalQueries(u""), 4);
  EXPECT_EQ(object.RunningDownloadingQueries(u"dl"), 1) << "a query at its total is done";
  // "DL_a" has sent 10 of 10 and is done, which leaves "dl", "d" and "upload".
  EXPECT_EQ(object.RunningUploadingQueries(u""), 3);
  EXPECT_EQ(object.RunningNumBytesDownloaded(u"DL"), 250);
  EXPECT_EQ(object.RunningNumBytesUploaded(u"dl"), 10);
  // The percentage comes from the sums, not from an average of single percentages: 50 + 200 of 200
  // + 200 bytes is 250 of 400, or 62.5. For uploads it is 10 of 50, or 20.
  EXPECT_FLOAT_EQ(object.RunningPercentDownloaded(u"dl"), 62.5f);
  EXPECT_FLOAT_EQ(object.RunningPercentUploaded(u"dl"), 20.0f);
  EXPECT_TRUE(Errors(host).empty());
}

// Bytes of a query without a total still count in the numerator: 30 + 10 over 40 gives 100, and 60
// + 20 over 40 gives 200. When no total is known the result is 100, so nothing is divided by 0.
TEST(Progress, PercentOfUnknownTotals) {
  const struct {
    const char* what;
    // The arrays behind these lists live as long as the table itself; a list copied out of it must
    // not outlast it.
    std::initializer_list<Counters> queries;
    float percent;
  } cases[] = {
      {"two halves", {{u"a", 50, 200, 0, 0}, {u"b", 150, 200, 0, 0}}, 50.0f},
      {"a total not yet known adds only its bytes",
       {{u"a", 30, 0, 0, 0}, {u"b", 10, 40, 0, 0}},
       100.0f},
      {"no total at all", {{u"a", 12345, 0, 0, 0}}, 100.0f},
      {"past the total, unclamped", {{u"a", 60, 0, 0, 0}, {u"b", 20, 40, 0, 0}}, 200.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRunHost host;
    // Declared after the host, so the queries are finished and drained before the host goes away
    // at the end of each pass.
    const RunningQueries running(host, c.queries);
    EXPECT_FLOAT_EQ(host.Object().RunningPercentDownloaded(u""), c.percent);
  }
}

// The prefix "big" matches both names, so the sum is 3000000000. That exceeds the largest signed
// 32-bit value, and the result stops at 2147483647 while an error carries the real sum. "bigger"
// matches one query and stays in range.
TEST(Progress, SumsAbove2GBAreReportedWithTheirOwnWords) {
  FakeRunHost host;
  RunObject& object = host.Object();
  const RunningQueries running(
      host, {{u"big", 2000000000, 0, 2000000000, 0}, {u"bigger", 1000000000, 0, 1000000000, 0}});
  EXPECT_EQ(object.RunningNumBytesDownloaded(u"big"), 2147483647);
  EXPECT_EQ(object.RunningNumBytesUploaded(u"big"), 2147483647);
  EXPECT_EQ(object.RunningNumBytesDownloaded(u"bigger"), 1000000000) << "within range: no report";
  // The two messages differ in wording: the upload one has "bytes" after the number and the
  // download one doesn't. Both are compared in full.
  EXPECT_EQ(Errors(host),
            (std::vector<std::u16string>{
                u"The total result was 3000000000, greater than 2GB, and could not be returned "
                u"to Fusion.|Getting query/queries progress in bytes downloaded",
                u"The total result was 3000000000 bytes, greater than 2GB, and could not be "
                u"returned to Fusion.|Getting query/queries progress in bytes uploaded"}));
}

// Seven expressions are called but four messages are expected: the three that count queries stay
// silent even with the property on.
TEST(Progress, NoMatchingQueryGivesZeroAndReportsOnlyWithTheProperty) {
  for (const bool property : {false, true}) {
    SCOPED_TRACE(property ? "property on" : "property off");
    FakeRunHost host(property ? std::vector<unsigned>{kErrorsWhenNoMatchingQueries}
                              : std::vector<unsigned>{});
    RunObject& object = host.Object();
    // One query is running under another name, so this covers a prefix that matches nothing rather
    // than an empty list.
    const RunningQueries running(host, {{u"other", 1, 2, 3, 4}});
    EXPECT_EQ(object.RunningTotalQueries(u"x"), 0);
    EXPECT_EQ(object.RunningDownloadingQueries(u"x"), 0);
    EXPECT_EQ(object.RunningUploadingQueries(u"x"), 0);
    EXPECT_EQ(object.RunningPercentDownloaded(u"x"), 0.0f);
    EXPECT_EQ(object.RunningPercentUploaded(u"x"), 0.0f);
    EXPECT_EQ(object.RunningNumBytesDownloaded(u"x"), 0);
    EXPECT_EQ(object.RunningNumBytesUploaded(u"x"), 0);
    const std::vector<std::u16string> errors = Errors(host);
    if (!property) {
      EXPECT_TRUE(errors.empty());
      continue;
    }
    const std::u16string message = u"Couldn't find any queries with name starting with \"x\".|";
    EXPECT_EQ(errors, (std::vector<std::u16string>{
                          message + u"Getting query/queries progress in percentage downloaded",
                          message + u"Getting query/queries progress in percentage uploaded",
                          message + u"Getting query/queries progress in bytes downloaded",
                          message + u"Getting query/queries progress in bytes uploaded"}));
  }
}

// An empty prefix matches any name, so here the report can only come from the list being empty.
// The message then shows empty quotes.
TEST(Progress, EmptyPrefixWithNoQueryAlsoReports) {
  FakeRunHost host({kErrorsWhenNoMatchingQueries});
  EXPECT_EQ(host.Object().RunningNumBytesDownloaded(u""), 0);
  EXPECT_EQ(Errors(host), (std::vector<std::u16string>{
                              u"Couldn't find any queries with name starting with \"\".|Getting "
                              u"query/queries progress in bytes downloaded"}));
}

}  // namespace
