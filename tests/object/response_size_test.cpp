// The response size of the last query, including sizes that a signed 32-bit result cannot hold.
#include <gtest/gtest.h>

#include "fake_run_host.hpp"

namespace {

using fetchling::query::QueryRecord;
using fetchling_test::FakeRunHost;

// The result keeps the low 32 bits of the total, unlike the running sums, which stop at the
// maximum. So 3000000000 becomes 3000000000 - 4294967296 = -1294967296, and 2147483648 becomes the
// smallest 32-bit value.
TEST(ResponseSize, AboveTwoGigabytesIsReportedAndTruncated) {
  const struct {
    std::uint64_t total;
    std::int32_t result;
    bool reported;
  } cases[] = {
      {0, 0, false},
      {2147483647, 2147483647, false},
      {2147483648u, -2147483647 - 1, true},
      {3000000000u, -1294967296, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    FakeRunHost host;
    auto& object = host.Object();
    auto query = std::make_shared<QueryRecord>();
    query->request.url = u"http://127.0.0.1/";
    query->progress.downloadTotal = c.total;
    object.RegisterRunningQuery(query);
    object.FinishQuery(std::move(query));
    // The size is read from the last query, and the finished one takes that place when Handle
    // processes it. Its completion events are raised here too, before a handler is set, so they
    // don't end up among the errors.
    ASSERT_EQ(object.Handle(), 0);

    // Reading the size is what queues the error, so the expression has to come before the loop
    // that collects it.
    EXPECT_EQ(object.ResponseSizeInBytes(), c.result);
    std::vector<std::u16string> errors;
    host.OnEvent([&](int) {
      errors.push_back(FakeRunHost::Text(object.ErrorText()) + u"|" +
                       FakeRunHost::Text(object.ErrorAction()));
    });
    while (object.Handle() == 0) {
    }
    EXPECT_EQ(errors, c.reported ? std::vector<std::u16string>{u"Size greater than 2GB; can't "
                                                               u"return it to Fusion in a signed "
                                                               u"int (and Fusion doesn't support "
                                                               u"unsigned).|Reading response "
                                                               u"content size"}
                                 : std::vector<std::u16string>{});
  }
}

}  // namespace
