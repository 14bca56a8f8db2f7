// Destroying the object drains its queue, cancels its running queries and waits for them.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "fake_run_host.hpp"

namespace {

using fetchling::query::QueryRecord;
using fetchling_test::FakeRunHost;

constexpr unsigned kDeleteIncompleteDownloadsOnDestroy = 2;

TEST(Destruction, WithNothingRunningStillWaitsOnce) {
  FakeRunHost host;
  EXPECT_GE(host.DestroyObject(), std::chrono::milliseconds(50));
}

TEST(Destruction, EndsWithACompletionStillQueued) {
  FakeRunHost host;
  auto& object = host.Object();
  auto query = std::make_unique<QueryRecord>();
  query->url = u"http://127.0.0.1/";
  object.RegisterRunningQuery(query.get());
  object.FinishQuery(query.release());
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
    auto owned = std::make_unique<QueryRecord>();
    QueryRecord* query = owned.get();
    query->url = u"http://127.0.0.1/";
    object.RegisterRunningQuery(owned.release());

    std::promise<void> cancelled;
    query->cancelToken.register_callback([&cancelled] { cancelled.set_value(); });
    std::promise<bool> deleteMark;
    std::thread chain([&] {
      cancelled.get_future().wait();
      deleteMark.set_value(query->deleteIncompleteDownload);
      object.ReportError(u"operation canceled", u"Running a query");
      object.FinishQuery(query);  // the record is not touched after this
    });
    const int rehandlesBefore = host.Rehandles();
    host.DestroyObject();
    chain.join();
    EXPECT_EQ(deleteMark.get_future().get(), deleteOnDestroy);
    EXPECT_EQ(host.Rehandles(), rehandlesBefore) << "nothing was queued while destroying";
    EXPECT_TRUE(host.Raised().empty());
  }
}

}  // namespace
