// Cancelling queries by name prefix, the deletion of cancelled downloads, and what destroying the
// object does to the queries still running.
#include <gtest/gtest.h>

#include <filesystem>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

using fetchling_test::kRunning;
// The library moves a download's body in blocks of this size, and reports progress after each.
constexpr std::uint64_t kBlock = 256 * 1024;

// A server whose /held route never answers and whose /stalled route sends the headers of a
// 16-block body and its first two blocks, then nothing more.
class StallingServer : public LoopbackServer {
 public:
  StallingServer() {
    Route("/held", [](const ReceivedRequest&) {
      Reply reply;
      reply.hold = true;
      return reply;
    });
    Route("/stalled", [](const ReceivedRequest&) {
      Reply reply;
      reply.contentType = "application/octet-stream";
      reply.generated = Reply::Generated{16 * kBlock, 3};
      reply.stallAfter = 2 * kBlock;
      return reply;
    });
  }
};

// Starts a download from /stalled and waits until part of its body is in the file.
void StartStalledDownload(QueryGame& game, LoopbackServer& server,
                          const std::filesystem::path& path, std::u16string name) {
  game.DownloadTo(path.string());
  game.Run(u"GET", server.Url("/stalled"), name);
  ASSERT_TRUE(game.RunUntil([&] {
    return game.Integer(fetchling_test::kRunningNumBytesDownloaded, {name}) >= std::int32_t(kBlock);
  }));
}

TEST(Cancellation, QueryAwaitingItsResponseEndsWithTheLibrarysText) {
  StallingServer server;
  QueryGame game;
  game.Run(u"GET", server.Url("/held"), u"waiting");
  ASSERT_TRUE(server.WaitForRequests(1, fetchling_test::kGenerous));
  game.Cancel(u"WAIT", 1);
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{u"Operation canceled", kRunning}}));
  EXPECT_TRUE(game.completed.empty());
  EXPECT_TRUE(game.completedWithPrefix.empty());
  EXPECT_EQ(game.Text(fetchling_test::kQueryName), u"waiting");
}

TEST(Cancellation, CancelledDownloadIsDeletedOnlyWithTheMarkOfTheFirstCancel) {
  const struct {
    const char* what;
    std::vector<std::int32_t> deletes;
    bool kept;
  } cases[] = {
      {"delete 1", {1}, false},
      {"delete 0", {0}, true},
      {"delete 0, then delete 1 changes nothing", {0, 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetchling_test::TempFolder folder;
    const std::filesystem::path path = folder.Path() / "partial.bin";
    StallingServer server;
    QueryGame game;
    StartStalledDownload(game, server, path, u"dl");
    for (const std::int32_t del : c.deletes) game.Cancel(u"dl", del);
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_TRUE(game.errors.empty()) << "a transfer cancelled after its headers ends quietly";
    EXPECT_TRUE(game.completed.empty());
    EXPECT_EQ(std::filesystem::exists(path), c.kept);
    if (c.kept) {
      EXPECT_GE(std::filesystem::file_size(path), kBlock);
      EXPECT_LT(std::filesystem::file_size(path), 16 * kBlock);
    }
  }
}

TEST(Cancellation, PrefixSelectsQueriesIgnoringCase) {
  fetchling_test::TempFolder folder;
  StallingServer server;
  QueryGame game;
  for (const std::u16string name : {u"DL_map", u"dl2", u"upload"}) {
    StartStalledDownload(game, server, folder.Path() / fetchling_test::Narrow(name), name);
  }
  game.Cancel(u"dl", 1);
  ASSERT_TRUE(game.RunUntil(
      [&] { return game.Integer(fetchling_test::kRunningTotalQueries, {std::u16string()}) == 1; }));
  EXPECT_EQ(game.Integer(fetchling_test::kRunningTotalQueries, {std::u16string(u"upload")}), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "DL_map"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "dl2"));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "upload"));

  game.Cancel(u"", 0);
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "upload"));
  EXPECT_TRUE(game.errors.empty());
}

TEST(Cancellation, DeletionOfAFileNeverCreated) {
  fetchling_test::TempFolder folder;
  const struct {
    const char* what;
    std::filesystem::path path;
    std::vector<ErrorEvent> errors;
  } cases[] = {
      {"in an existing folder: nothing to report",
       folder.Path() / "never.bin",
       {{u"Operation canceled", kRunning}}},
      {"in a missing folder: code 3",
       folder.Path() / "missing" / "never.bin",
       {{u"Operation canceled", kRunning},
        {u"Couldn't delete the file \"" +
             fetchling_test::Wide((folder.Path() / "missing" / "never.bin").string()) +
             u"\", got file error 3: The system cannot find the path specified.\r\n",
         u"Cancelling the query"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StallingServer server;
    QueryGame game;
    game.DownloadTo(c.path.string());
    game.Run(u"GET", server.Url("/held"), u"held");
    ASSERT_TRUE(server.WaitForRequests(1, fetchling_test::kGenerous));
    game.Cancel(u"", 1);
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors, c.errors);
  }
}

TEST(Cancellation, DestructionDeletesPartialDownloadsOnlyWithTheProperty) {
  for (const bool property : {true, false}) {
    SCOPED_TRACE(property ? "property on" : "property off");
    fetchling_test::TempFolder folder;
    const std::filesystem::path path = folder.Path() / "partial.bin";
    StallingServer server;
    QueryGame game(
        property
            ? std::initializer_list<unsigned>{fetchling_test::kDeleteIncompleteDownloadsOnDestroy}
            : std::initializer_list<unsigned>{});
    StartStalledDownload(game, server, path, u"dl");
    game.Destroy();
    EXPECT_EQ(std::filesystem::exists(path), !property);
    EXPECT_TRUE(server.WaitForOpenConnections(0, fetchling_test::kGenerous));
  }
}

TEST(Cancellation, DestructionAbandonsARequestTheServerNeverAnswers) {
  StallingServer server;
  QueryGame game;
  game.Run(u"GET", server.Url("/held"), u"held");
  ASSERT_TRUE(server.WaitForRequests(1, fetchling_test::kGenerous));
  // Returns once the library has let go of the transfer; a hang fails the suite's time bound.
  game.Destroy();
  EXPECT_TRUE(server.WaitForOpenConnections(0, fetchling_test::kGenerous));
}

}  // namespace
