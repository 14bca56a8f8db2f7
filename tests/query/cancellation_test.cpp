// Cancelling queries by name prefix, the deletion of cancelled downloads, and what destroying the
// object does to the queries still running.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "fusion_host/system.hpp"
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

// A server whose /held route never answers, whose /stalled route sends the headers of a 16-block
// body and its first two blocks, then nothing more, and whose /slow route sends 200 KiB in 4 KiB
// pieces 100 ms apart: about 5 seconds, with each piece well within any timeout here.
class StallingServer : public LoopbackServer {
 public:
  static constexpr std::uint64_t kSlowBytes = 200 * 1024;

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
    Route("/slow", [](const ReceivedRequest&) {
      Reply reply;
      reply.contentType = "application/octet-stream";
      reply.generated = Reply::Generated{kSlowBytes, 5};
      reply.trickleChunk = 4 * 1024;
      reply.trickleDelay = std::chrono::milliseconds(100);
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

// Well within the library's own wait for a server that says nothing (30 seconds), which a cancel
// must not have to outlast on any system.
constexpr std::chrono::seconds kPromptly{10};

// Starts a query that waits for the server: its answer (/held) or the rest of its body
// (/stalled), kept in memory or downloaded.
struct WaitingQuery {
  const char* what;
  const char* path;
  bool download;
};
constexpr WaitingQuery kWaitingQueries[] = {
    {"awaiting its answer", "/held", false},
    {"awaiting its answer, to download", "/held", true},
    {"awaiting the rest of its body", "/stalled", false},
    {"awaiting the rest of its download", "/stalled", true},
};

void StartWaiting(QueryGame& game, LoopbackServer& server, const WaitingQuery& query,
                  const std::filesystem::path& folder, std::u16string name) {
  const std::size_t before = server.Received().size();
  if (query.download) game.DownloadTo((folder / fetchling_test::Narrow(name)).string());
  game.Run(u"GET", server.Url(query.path), name);
  const bool bodyStarts = std::string(query.path) == "/stalled";
  ASSERT_TRUE(game.RunUntil([&] {
    return server.Received().size() > before &&
           (!bodyStarts || game.Integer(fetchling_test::kRunningNumBytesDownloaded, {name}) > 0);
  }));
}

TEST(Cancellation, ACancelEndsTheWaitForTheServerAtOnce) {
  for (const WaitingQuery& waiting : kWaitingQueries) {
    SCOPED_TRACE(waiting.what);
    fetchling_test::TempFolder folder;
    StallingServer server;
    QueryGame game;
    StartWaiting(game, server, waiting, folder.Path(), u"waiting");
    game.Cancel(u"wait", 1);
    EXPECT_TRUE(game.RunUntilNoQueryRuns(kPromptly));
    EXPECT_TRUE(game.completed.empty());
  }
}

// A frame change destroys the object: it must not freeze the game while its queries wait for a
// server, whatever the HTTP library does with their requests afterwards.
TEST(Cancellation, DestructionDoesNotWaitForTheServer) {
  fetchling_test::TempFolder folder;
  StallingServer server;
  QueryGame game;
  std::u16string name = u"q0";
  for (const WaitingQuery& waiting : kWaitingQueries) {
    StartWaiting(game, server, waiting, folder.Path(), name);
    ++name[1];
  }
  const auto start = std::chrono::steady_clock::now();
  game.Destroy();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
  // The plug-in goes on serving the game's next object.
  QueryGame next;
  next.Run(u"GET", server.Url("/echo"), u"next");
  ASSERT_TRUE(next.RunUntilNoQueryRuns());
  EXPECT_EQ(next.completed, std::vector<std::u16string>{u"next"});
}

TEST(Cancellation, CancelledDownloadIsKeptAsAPartOnlyWithoutTheMarkOfTheFirstCancel) {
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
    const std::filesystem::path path = folder.Write("partial.bin", "old");
    StallingServer server;
    QueryGame game;
    StartStalledDownload(game, server, path, u"dl");
    for (const std::int32_t del : c.deletes) game.Cancel(u"dl", del);
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors, std::vector<ErrorEvent>{})
        << "a transfer cancelled after its headers ends quietly";
    EXPECT_TRUE(game.completed.empty());
    // Kept: what arrived waits beside the old file as its part. Deleted: only what the query
    // wrote went. The old file stays either way.
    EXPECT_EQ(std::filesystem::file_size(path), 3u) << "the old file";
    if (c.kept) {
      EXPECT_EQ(folder.Names(), (std::vector<std::string>{"partial.bin", "partial.bin.part"}));
      const std::uintmax_t size = std::filesystem::file_size(folder.Path() / "partial.bin.part");
      EXPECT_GE(size, kBlock);
      EXPECT_LT(size, 16 * kBlock);
    } else {
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"partial.bin"});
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
  game.Cancel(u"", 0);
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"upload.part"}) << "kept by the second cancel";
  EXPECT_TRUE(game.errors.empty());
}

// Nothing was written, so nothing is deleted and nothing reported, not even for a missing folder.
TEST(Cancellation, DeletionOfAFileNeverCreated) {
  fetchling_test::TempFolder folder;
  const struct {
    const char* what;
    std::filesystem::path path;
  } cases[] = {
      {"in an existing folder", folder.Path() / "never.bin"},
      {"in a missing folder", folder.Path() / "missing" / "never.bin"},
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
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{u"Operation canceled", kRunning}}));
    EXPECT_EQ(folder.Names().size(), 0u);
  }
}

// Under Wine the system keeps the connection of a cancelled request that waits for data until its
// own wait ends, at the library's timeout: lowered where a test waits for that connection to close.
constexpr unsigned long long kLibraryTimeoutMs = 3000;

TEST(Cancellation, DestructionKeepsPartialDownloadsOnlyWithoutTheProperty) {
  const fusion_host::ScopedTestSetting timeout("responseTimeoutMs", kLibraryTimeoutMs);
  for (const bool property : {true, false}) {
    SCOPED_TRACE(property ? "property on" : "property off");
    fetchling_test::TempFolder folder;
    const std::filesystem::path path = folder.Write("partial.bin", "old");
    StallingServer server;
    QueryGame game(
        property
            ? std::initializer_list<unsigned>{fetchling_test::kDeleteIncompleteDownloadsOnDestroy}
            : std::initializer_list<unsigned>{});
    StartStalledDownload(game, server, path, u"dl");
    game.Destroy();
    EXPECT_EQ(std::filesystem::file_size(path), 3u) << "the old file";
    EXPECT_EQ(std::filesystem::exists(folder.Path() / "partial.bin.part"), !property);
    EXPECT_TRUE(server.WaitForOpenConnections(0, fetchling_test::kGenerous));
  }
}

// Under Wine the next request gets the handle value that a cancel has just freed, while the
// cancelled request ends only at the library's timeout: its end must not reach the next query.
TEST(Cancellation, ACancelledRequestThatEndsLaterLeavesTheNextQueryAlone) {
  const fusion_host::ScopedTestSetting timeout("responseTimeoutMs", kLibraryTimeoutMs);
  StallingServer server;
  QueryGame game;
  game.Run(u"GET", server.Url("/held"), u"held");
  ASSERT_TRUE(server.WaitForRequests(1, fetchling_test::kGenerous));
  game.Cancel(u"held", 1);
  game.Run(u"GET", server.Url("/slow"), u"slow");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{u"Operation canceled", kRunning}}));
  EXPECT_EQ(game.completed, std::vector<std::u16string>{u"slow"});
  EXPECT_EQ(game.Integer(fetchling_test::kResponseBodyByteCount),
            std::int32_t(StallingServer::kSlowBytes));
}

TEST(Cancellation, DestructionAbandonsARequestTheServerNeverAnswers) {
  const fusion_host::ScopedTestSetting timeout("responseTimeoutMs", kLibraryTimeoutMs);
  StallingServer server;
  QueryGame game;
  game.Run(u"GET", server.Url("/held"), u"held");
  ASSERT_TRUE(server.WaitForRequests(1, fetchling_test::kGenerous));
  // Returns at once; a hang fails the suite's time bound.
  game.Destroy();
  EXPECT_TRUE(server.WaitForOpenConnections(0, fetchling_test::kGenerous));
}

}  // namespace
