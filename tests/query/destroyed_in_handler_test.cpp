// A game may destroy the object from its own event: every condition the object raises must let
// the handler do so, with the object's other queries still running.
#include <gtest/gtest.h>

#include "fetchling/object_numbers.hpp"
#include "fusion_host/instance.hpp"
#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::Reply;
namespace numbers = fetchling::object_numbers;

struct Case {
  const char* name;
  int condition;
  std::vector<fusion_host::Param> params;
  bool queryFails;
};

TEST(DestroyedInHandler, EveryRaisedConditionLetsTheHandlerDestroyTheObject) {
  const Case cases[] = {
      {"on error occurred", numbers::kOnErrorOccurred, {}, true},
      {"on any query completed", numbers::kOnAnyQueryCompleted, {}, false},
      {"on query with prefix completed", numbers::kOnQueryWithPrefixCompleted, {u"q"}, false},
  };
  LoopbackServer server;
  Reply held;
  held.hold = true;
  server.Route("/held", fetchling::testing::Always(held));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fusion_host::Instance object(fetchling_test::OwnPlugin());
    int destroyed = 0;
    int handlersAfterDestruction = 0;
    object.OnEvent(c.condition, c.params, [&](fusion_host::Instance& self) {
      ++destroyed;
      self.Destroy();
    });
    // Every condition the object raises, by handlers that must not run once it is gone.
    const auto later = [&](fusion_host::Instance&) {
      if (destroyed > 0) ++handlersAfterDestruction;
    };
    object.OnEvent(numbers::kOnErrorOccurred, {}, later);
    object.OnEvent(numbers::kOnAnyQueryCompleted, {}, later);
    object.OnEvent(numbers::kOnQueryWithPrefixCompleted, {std::u16string()}, later);
    // One query the destruction has to cancel, one that ends and raises the condition.
    object.Action(numbers::kRunQuery, {u"GET", fetchling_test::Wide(server.Url("/held")), u"h"});
    const std::u16string method = c.queryFails ? u"NOPE" : u"GET";
    object.Action(numbers::kRunQuery, {method, fetchling_test::Wide(server.Url("/echo")), u"q"});
    ASSERT_TRUE(object.RunFramesUntil([&] { return destroyed > 0; }, fetchling_test::kGenerous));
    object.Frame();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(handlersAfterDestruction, 0);
  }
}

}  // namespace
