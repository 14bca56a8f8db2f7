// Destroying the object drains its queue, cancels its running queries and waits for them.
#include <cpprest/http_msg.h>
#include <gtest/gtest.h>
#include <pplx/pplxtasks.h>

#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "fake_run_host.hpp"
#include "fetchling/object_numbers.hpp"

namespace {

using fetchling::query::QueryRecord;
using fetchling_test::FakeRunHost;

using fetchling::object_numbers::kDeleteIncompleteDownloadsOnDestroy;

// The wait ends with the last query to leave, not with the first: two cancelled queries, one of
// which leaves only when the test lets it.
TEST(Destruction, EndsWhenTheLastCancelledQueryHasLeft) {
  FakeRunHost host;
  auto& object = host.Object();
  const auto quick = std::make_shared<QueryRecord>();
  const auto slow = std::make_shared<QueryRecord>();
  for (const auto& query : {quick, slow}) {
    query->request.url = u"http://127.0.0.1/";
    object.RegisterRunningQuery(query);
  }
  std::promise<void> slowCancelled;
  slow->cancelToken.register_callback([&slowCancelled] { slowCancelled.set_value(); });
  std::promise<void> letSlowLeave;
  std::thread quickChain([&] {
    slowCancelled.get_future().wait();  // both are cancelled by now, under the same lock
    object.FinishQuery(quick);
  });
  std::thread slowChain([&] {
    letSlowLeave.get_future().wait();
    object.FinishQuery(slow);
  });
  std::future<void> destroyed = std::async(std::launch::async, [&] { host.DestroyObject(); });
  quickChain.join();
  EXPECT_EQ(destroyed.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "destruction ended while a cancelled query was still running";
  letSlowLeave.set_value();
  EXPECT_EQ(destroyed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  slowChain.join();
}

TEST(Destruction, EndsWithACompletionStillQueued) {
  FakeRunHost host;
  auto& object = host.Object();
  auto query = std::make_shared<QueryRecord>();
  query->request.url = u"http://127.0.0.1/";
  object.RegisterRunningQuery(query);
  object.FinishQuery(query);
  host.DestroyObject();  // returns: the queued completion took its query out of the list
  EXPECT_TRUE(host.Raised().empty());
}

// A running query's chain ends on a worker thread once the destructor cancels it; what it
// reports then never reaches the game.
TEST(Destruction, CancelsRunningQueriesAndDropsTheirErrors) {
  for (const bool deleteOnDestroy : {false, true}) {
    SCOPED_TRACE(deleteOnDestroy ? "delete incomplete downloads" : "keep them");
    FakeRunHost host(deleteOnDestroy ? std::vector<unsigned>{kDeleteIncompleteDownloadsOnDestroy}
                                     : std::vector<unsigned>{});
    auto& object = host.Object();
    const auto query = std::make_shared<QueryRecord>();
    query->request.url = u"http://127.0.0.1/";
    object.RegisterRunningQuery(query);

    std::promise<void> cancelled;
    query->cancelToken.register_callback([&cancelled] { cancelled.set_value(); });
    std::promise<bool> deleteMark;
    std::thread chain([&] {
      cancelled.get_future().wait();
      deleteMark.set_value(query->deleteIncompleteDownload);
      object.ReportError(u"operation canceled", u"Running a query");
      object.FinishQuery(query);
    });
    const int rehandlesBefore = host.Rehandles();
    host.DestroyObject();
    chain.join();
    EXPECT_EQ(deleteMark.get_future().get(), deleteOnDestroy);
    EXPECT_EQ(host.Rehandles(), rehandlesBefore) << "nothing was queued while destroying";
    EXPECT_TRUE(host.Raised().empty());
  }
}

// A query that the HTTP library holds on to does not hold the game: destruction gives up on it
// after a bound. The one here has ended but its chain has yet to hand it over, as one whose
// download is still being moved into place: no cancel ends it. When the library's answer comes
// after the object has gone, the chain runs to its end and reaches nothing of the object
// (AddressSanitizer would see it).
TEST(Destruction, GivesUpOnAQueryThatDoesNotLeaveAndItsLateEndReachesNothing) {
  FakeRunHost host;
  auto& object = host.Object();
  auto query = std::make_shared<QueryRecord>();
  query->request.url = u"http://127.0.0.1/";
  query->finished = true;
  const pplx::task_completion_event<web::http::http_response> library;
  object.RegisterRunningQuery(query, pplx::create_task(library));
  std::future<void> destroyed = std::async(std::launch::async, [&] { host.DestroyObject(); });
  ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  library.set_exception(web::http::http_exception(static_cast<int>(std::errc::connection_reset),
                                                  std::generic_category()));
  // The chain lets go of the record at its end.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (query.use_count() > 1 && std::chrono::steady_clock::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(query.use_count(), 1) << "the chain never ended";
  EXPECT_TRUE(query->failed) << "its failure was reported to nobody";
  EXPECT_TRUE(host.Raised().empty());
}

// A thread that queued an event just before destruction began is still inside the host's
// Rehandle: the object must outlive that call.
TEST(Destruction, WaitsForAThreadStillAskingForRehandle) {
  FakeRunHost host;
  auto& object = host.Object();
  host.HoldRehandles();
  std::promise<void> rehandleReturned;
  std::thread reporter([&] {
    object.ReportError(u"late", u"working");
    rehandleReturned.set_value();
  });
  ASSERT_TRUE(host.WaitUntilHeld(std::chrono::seconds(20)));
  std::future<void> destroyed = std::async(std::launch::async, [&] { host.DestroyObject(); });
  // Destruction cannot end while the reporter is held; give a premature end time to show.
  EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  host.ReleaseRehandles();
  rehandleReturned.get_future().wait();
  destroyed.wait();
  reporter.join();
}

}  // namespace
