// The definition record is built by the first successful Initialize only, once even when the host
// calls from several threads at the same time.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "definition_scene.hpp"

namespace fetchling_test {
namespace {

TEST(InitializeOnce, SecondCallKeepsTheFirstTables) {
  DefinitionScene scene;
  scene.WriteBesideLibrary("Fetchling.EN.json", DocumentWith("Actions", "[{}]", "ONE1"));
  ASSERT_EQ(scene.Initialize(), 0);
  const fusion::RunObjectInfos first = scene.FreshInfos();
  const std::vector<std::uint16_t> firstRecord = scene.HostRecord("GetActionInfos", 0);

  // The second call reads a document with other counts and another identifier.
  scene.WriteBesideLibrary(
      "Fetchling.EN.json",
      DocumentWith("Actions", R"([{"Parameters": [["Text", "a"]]}, {}, {}])", "TWO2"));
  ASSERT_EQ(scene.Initialize(), 0);
  const fusion::RunObjectInfos second = scene.FreshInfos();

  EXPECT_EQ(second.actions, first.actions);
  EXPECT_EQ(second.conditions, first.conditions);
  EXPECT_EQ(second.expressions, first.expressions);
  EXPECT_EQ(second.numActions, 1);
  EXPECT_EQ(std::string(second.identifier, 4), "ONE1");
  EXPECT_EQ(scene.HostRecord("GetActionInfos", 0), firstRecord);
  EXPECT_EQ(scene.HostRecord("GetActionInfos", 1), std::vector<std::uint16_t>{});
}

// A later call reads the document again: a broken one fails the call, not the record.
TEST(InitializeOnce, SecondCallWithBrokenDocumentFailsButKeepsTheRecord) {
  DefinitionScene scene;
  scene.WriteBesideLibrary("Fetchling.EN.json", DocumentWith("Actions", "[{}, {}]", "ONE1"));
  ASSERT_EQ(scene.Initialize(), 0);
  scene.WriteBesideLibrary("Fetchling.EN.json", "{} /* unclosed");
  EXPECT_EQ(scene.Initialize(), -1);
  EXPECT_EQ(scene.Boxes(),
            (std::vector<Box>{{"Line 0, char 3: Opened /* */ comment without closing it.",
                               "Fetchling - Error parsing JSON"}}));
  const fusion::RunObjectInfos infos = scene.FreshInfos();
  EXPECT_EQ(infos.numActions, 2);
  EXPECT_EQ(std::string(infos.identifier, 4), "ONE1");
}

TEST(InitializeOnce, ConcurrentCallsBuildOnce) {
  constexpr int kThreads = 8;
  const std::string unknownType =
      "Error reading Parameter type \"Bogus\"; text did not match anything.";
  DefinitionScene scene;
  // Building the record shows one box for this action; every build would show another.
  scene.WriteBesideLibrary("Fetchling.EN.json",
                           DocumentWith("Actions", R"([{"Parameters": [["Bogus", "p"]]}])"));
  fusion_host::Plugin& plugin = scene.Plugin();

  std::atomic<bool> go{false};
  std::array<std::int32_t, kThreads> results{};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      results[i] = plugin.Initialize();
    });
  }
  go.store(true);
  for (std::thread& thread : threads) thread.join();

  for (const std::int32_t result : results) EXPECT_EQ(result, 0);
  EXPECT_EQ(scene.Boxes(), (std::vector<Box>{{unknownType, "Tavrin - Error"}}));
  EXPECT_EQ(plugin.Infos().numActions, 1);
}

}  // namespace
}  // namespace fetchling_test
