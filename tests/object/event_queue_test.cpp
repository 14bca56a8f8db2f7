// Events queued from any thread reach the game one per frame, in order.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>

#include "fake_run_host.hpp"
#include "fetchling/object_numbers.hpp"
#include "plugin/target.hpp"

namespace {

using fetchling::object_numbers::kOnAnyQueryCompleted;
using fetchling::object_numbers::kOnErrorOccurred;
using fetchling::object_numbers::kOnQueryWithPrefixCompleted;
using fetchling::query::QueryRecord;
using fetchling_test::FakeRunHost;

// This bounds the waiting in a failing run; a passing one stops as soon as the last event has
// arrived.
constexpr std::chrono::seconds kGenerous{20};

// A query that ran and is in the running list, as "Run query" leaves it.
std::shared_ptr<QueryRecord> StartQuery(fetchling::object::RunObject& object,
                                        const std::u16string& name) {
  // Nothing is sent here: the record merely joins the running list, and it stays there until the
  // test passes the same pointer to FinishQuery and a later Handle takes that entry.
  auto query = std::make_shared<QueryRecord>();
  query->request.url = u"http://127.0.0.1/";
  query->request.name = name;
  object.RegisterRunningQuery(query);
  return query;
}

// Handle answers 1 when it found nothing to do and 0 when it took an entry; the other tests and
// DrainUntil rely on this difference.
TEST(EventQueue, EmptyQueueAsksToBeLeftAlone) {
  FakeRunHost host;
  EXPECT_EQ(host.Object().Handle(), 1);
  EXPECT_TRUE(host.Raised().empty());
}

// The completion sits between two errors, so the test also covers order across kinds of entries.
// Three entries take three Handle calls, and the fourth finds the queue empty.
TEST(EventQueue, OneEventPerFrameInTheOrderQueued) {
  FakeRunHost host;
  auto& object = host.Object();
  std::vector<std::u16string> seen;
  // The handler runs inside Handle, while the event is being raised, so it records what the game's
  // expressions would return at that moment.
  host.OnEvent([&](int condition) {
    seen.push_back(FakeRunHost::Text(object.ErrorText()) + u"|" +
                   FakeRunHost::Text(object.ErrorAction()));
    // The completed query is still counted as running while the game's events run.
    if (condition != kOnErrorOccurred) {
      // Both completion conditions must see the count at 1; it drops to 0 once the Handle call
      // that raised them has returned.
      EXPECT_EQ(object.RunningTotalQueries(u""), 1);
    }
  });

  object.ReportError(u"first", u"doing one");
  object.FinishQuery(StartQuery(object, u"q"));
  object.ReportError(u"second", u"doing two");
  EXPECT_TRUE(host.Raised().empty()) << "nothing is raised inside the reporting call";

  EXPECT_EQ(object.Handle(), 0);
  EXPECT_EQ(host.Raised(), std::vector<int>{kOnErrorOccurred});
  EXPECT_EQ(object.Handle(), 0);
  EXPECT_EQ(object.RunningTotalQueries(u""), 0) << "the handed-over query left the list";
  EXPECT_EQ(object.Handle(), 0);
  EXPECT_EQ(object.Handle(), 1);

  // Three entries give four conditions, because one completion raises the general condition and
  // then the prefix condition within a single frame.
  EXPECT_EQ(host.Raised(), (std::vector<int>{kOnErrorOccurred, kOnAnyQueryCompleted,
                                             kOnQueryWithPrefixCompleted, kOnErrorOccurred}));
  // The completion left the texts of the first error in place.
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"first|doing one", u"first|doing one",
                                               u"first|doing one", u"second|doing two"}));
  EXPECT_EQ(FakeRunHost::Text(object.QueryName()), u"q");
}

// Handle returns 0 here although no condition is raised: the ended query still uses up a frame,
// and its name and method become readable through the expressions.
TEST(EventQueue, FailedOrCancelledQueryBecomesLastQueryWithoutRaising) {
  const struct {
    const char* name;
    void (*end)(QueryRecord&);
  } cases[] = {
      {"failed", [](QueryRecord& query) { query.failed = true; }},
      {"cancelled", [](QueryRecord& query) { query.cancelSource.cancel(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRunHost host;
    auto& object = host.Object();
    const std::shared_ptr<QueryRecord> query = StartQuery(object, u"ended");
    query->request.method = u"GET";
    // The end is marked before FinishQuery, so the record is already failed or cancelled when it
    // is queued.
    c.end(*query);
    object.FinishQuery(query);
    EXPECT_EQ(object.Handle(), 0);
    EXPECT_TRUE(host.Raised().empty());
    EXPECT_EQ(FakeRunHost::Text(object.QueryName()), u"ended");
    EXPECT_EQ(FakeRunHost::Text(object.RequestQueryMethod()), u"GET");
    EXPECT_EQ(object.RunningTotalQueries(u""), 0);
  }
}

// Texts have the form "thread|number", such as "2|17". Nothing is assumed about how the threads
// interleave; what must hold is that the numbers of one thread arrive as 0 to 149, without gaps or
// repeats.
TEST(EventQueue, ErrorsFromManyThreadsArriveOnceEachInTheirThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 150;
  FakeRunHost host;
  auto& object = host.Object();
  // The map and the total need no lock, since the handler runs on the test's own thread inside
  // DrainUntil and the workers touch nothing but the object.
  std::map<int, std::vector<int>> arrived;
  int total = 0;
  host.OnEvent([&](int) {
    const std::u16string text = FakeRunHost::Text(object.ErrorText());
    const std::size_t bar = text.find(u'|');
    const auto number = [](std::u16string_view digits) {
      int value = 0;
      for (char16_t c : digits) value = value * 10 + (c - u'0');
      return value;
    };
    arrived[number(std::u16string_view(text).substr(0, bar))].push_back(
        number(std::u16string_view(text).substr(bar + 1)));
    ++total;
  });

  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&object, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const std::string text = std::to_string(t) + "|" + std::to_string(i);
        object.ReportError(std::u16string(text.begin(), text.end()), u"working");
      }
    });
  }
  // Draining starts while the workers may still be reporting, so queueing and taking overlap.
  const bool drained = host.DrainUntil([&] { return total == kThreads * kPerThread; }, kGenerous);
  // The join comes before the ASSERT, which may return from the test: destroying a thread that is
  // still joinable would terminate the program.
  for (std::thread& worker : workers) worker.join();
  ASSERT_TRUE(drained) << total << " events arrived";
  EXPECT_EQ(object.Handle(), 1) << "no event arrived twice";
  for (int t = 0; t < kThreads; ++t) {
    std::vector<int> expected(kPerThread);
    for (int i = 0; i < kPerThread; ++i) expected[i] = i;
    EXPECT_EQ(arrived[t], expected) << "thread " << t;
  }
}

// The bound call returns a word whose low 32 bits are the float's representation. 50 of 200 bytes
// is 25.0f, or 0x41C80000, so converting the word as a number would give 1103626240 instead;
// memcpy copies the bits unchanged.
TEST(EventQueue, FloatResultsReachTheHostAsTheirBits) {
  FakeRunHost host;
  auto& object = host.Object();
  const std::shared_ptr<QueryRecord> query = StartQuery(object, u"dl");
  query->progress.bytesDownloaded = 50;
  query->progress.downloadTotal = 200;
  const fusion::HostWord params[] = {reinterpret_cast<fusion::HostWord>(u"")};
  const fusion::HostWord word =
      fetchling::plugin::Bind<&fetchling::object::RunObject::RunningPercentDownloaded>().call(
          object, params);
  float percent;
  const auto bits = static_cast<std::uint32_t>(word);
  std::memcpy(&percent, &bits, sizeof percent);
  EXPECT_EQ(percent, 25.0f);
  object.FinishQuery(query);
}

}  // namespace
