// "Deliver every pending event each frame": the events waiting when a frame begins reach the game
// in that frame, in order, each with its own query or error current while its conditions run;
// without the property, one a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fusion_host/instance.hpp"
#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling_test::kGenerous;
using fetchling_test::Narrow;
using fetchling_test::Wide;
namespace numbers = fetchling::object_numbers;

// What a handler saw: the frame, and the error text or the completed query's name with the
// number of queries still counted as running.
struct Seen {
  int frame;
  std::string what;
  bool operator==(const Seen& other) const { return frame == other.frame && what == other.what; }
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "frame " << seen.frame << ": " << seen.what;
}

std::vector<unsigned> Properties(bool everyEvent) {
  return everyEvent ? std::vector<unsigned>{numbers::kDeliverEveryPendingEventEachFrame}
                    : std::vector<unsigned>{};
}

std::unique_ptr<fusion_host::Instance> MakeObject(bool everyEvent) {
  fusion_host::Plugin& plugin = fetchling_test::OwnPlugin();
  return std::make_unique<fusion_host::Instance>(
      plugin, fusion_host::MakeEditData(plugin.Infos().editDataSize, Properties(everyEvent)));
}

// Queues an error (a refused method) and then the completions of two queries, in that order,
// before any frame runs.
void QueueThreeEvents(fusion_host::Instance& object, const LoopbackServer& server) {
  const std::uint64_t before = object.Rehandles();
  object.Action(numbers::kRunQuery, {u"NOPE", Wide(server.Url("/echo")), u"refused"});
  ASSERT_TRUE(object.WaitForRehandles(before + 1, kGenerous));
  object.Action(numbers::kRunQuery, {u"GET", Wide(server.Url("/echo")), u"a"});
  ASSERT_TRUE(object.WaitForRehandles(before + 2, kGenerous));
  object.Action(numbers::kRunQuery, {u"GET", Wide(server.Url("/echo")), u"b"});
  ASSERT_TRUE(object.WaitForRehandles(before + 3, kGenerous));
}

TEST(EveryPendingEvent, AFramesEventsEachWithItsOwnStateOrOneAFrame) {
  struct Case {
    bool everyEvent;
    std::vector<int> frames;  // the frame of each of the three events
  };
  const Case cases[] = {{true, {1, 1, 1}}, {false, {1, 2, 3}}};
  LoopbackServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.everyEvent ? "every pending event" : "one a frame");
    const auto object = MakeObject(c.everyEvent);
    int frame = 0;
    std::vector<Seen> seen;
    object->OnEvent(numbers::kOnErrorOccurred, {}, [&](fusion_host::Instance& self) {
      seen.push_back({frame, "error " + Narrow(*self.Expression(numbers::kErrorText).text)});
    });
    object->OnEvent(numbers::kOnAnyQueryCompleted, {}, [&](fusion_host::Instance& self) {
      const std::u16string running = u"";
      seen.push_back(
          {frame,
           "done " + Narrow(*self.Expression(numbers::kQueryName).text) + " of " +
               std::to_string(self.Expression(numbers::kRunningTotalQueries, {running}).integer)});
    });
    QueueThreeEvents(*object, server);
    while (seen.size() < 3 && frame < 10) {
      ++frame;
      object->Frame();
    }
    ASSERT_EQ(seen.size(), 3u);
    // The two queries may end in either order; each completion sees its own name, and itself
    // still counted among the running queries.
    const std::string first = seen[1].what.substr(5, 1);
    const std::string second = first == "a" ? "b" : "a";
    const std::vector<Seen> expected = {
        {c.frames[0],
         "error The method you specified (NOPE) is not valid. It must be GET, POST, PUT, DELETE, "
         "HEAD, OPTIONS, TRACE, CONNECT, MERGE, or PATCH."},
        {c.frames[1], "done " + first + " of 2"},
        {c.frames[2], "done " + second + " of 1"},
    };
    EXPECT_EQ(seen, expected);
  }
}

// A handler that destroys the object, at the second of three events, ends the frame's delivery:
// nothing more is raised, and the destruction does not wait for the query whose completion was
// still queued.
TEST(EveryPendingEvent, AHandlerMayDestroyTheObjectMidway) {
  LoopbackServer server;
  const auto object = MakeObject(true);
  int raised = 0;
  const auto count = [&](fusion_host::Instance& self) {
    if (++raised == 2) self.Destroy();
  };
  object->OnEvent(numbers::kOnErrorOccurred, {}, count);
  object->OnEvent(numbers::kOnAnyQueryCompleted, {}, count);
  object->OnEvent(numbers::kOnQueryWithPrefixCompleted, {std::u16string()}, count);
  QueueThreeEvents(*object, server);
  object->Frame();
  EXPECT_EQ(raised, 2);
  object->Frame();
  EXPECT_EQ(raised, 2);
}

}  // namespace
