// What may replace a download's target: only a whole 2xx answer. Any other answer leaves the file
// the game had, and its body is the server's message, kept as the query's text; an incomplete body
// the game keeps waits beside the target as TARGET.part.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"
#include "support/under_wine.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::kRunning;
using fetchling_test::QueryGame;
using fetchling_test::ReadFile;

// The good file a game has from an earlier run, bigger than any answer below.
const std::string kGoodFile = fetchling::testing::DeterministicBytes(7, 0, 300000);

Reply Answer(int status, std::string body, Reply::Framing framing = Reply::Framing::ContentLength) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.framing = framing;
  return reply;
}

struct Outcome {
  std::vector<ErrorEvent> errors;
  std::vector<std::u16string> completed;
  std::int32_t status = 0;
  std::u16string text;
  std::int32_t size = -1;
  std::string target;
  std::vector<std::string> names;
};

// Downloads /file over a target holding kGoodFile.
Outcome Download(const Reply& reply, bool errorStatusesAreErrors, std::u16string method = u"GET") {
  fetchling_test::TempFolder folder;
  const std::filesystem::path target = folder.Write("patch.bin", kGoodFile);
  LoopbackServer server;
  server.Route("/file", fetchling::testing::Always(reply));
  server.Route("/loop", [&](const ReceivedRequest&) {
    Reply again = Answer(302, "<p>moved</p>");
    again.extraHeaders = {{"Location", "/loop"}};
    return again;
  });
  QueryGame game(errorStatusesAreErrors
                     ? std::initializer_list<unsigned>{fetchling_test::kErrorStatusesAreErrors}
                     : std::initializer_list<unsigned>{});
  game.Object().Action(fetchling_test::kAddRequestHeader,
                       {std::u16string(u"If-None-Match"), std::u16string(u"\"v1\"")});
  game.DownloadTo(target.string());
  game.Run(method, server.Url(reply.status == 302 ? "/loop" : "/file"), u"patch");
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  return Outcome{game.errors,
                 game.completed,
                 game.Integer(fetchling_test::kResponseStatusCode),
                 game.Text(fetchling_test::kResponseContent),
                 game.Integer(fetchling_test::kResponseSizeInBytes),
                 ReadFile(target),
                 folder.Names()};
}

TEST(DownloadReplacement, OnlyAWhole2xxAnswerReplacesTheTarget) {
  if (fetchling_test::UnderI386Emulator()) {
    GTEST_SKIP() << "under the user-mode i386 emulator this test's own tables come apart (a vector "
                    "built from an initializer list throws std::bad_array_new_length, or its "
                    "unwinding frees a bad pointer); it passes where Wine runs natively";
  }
  const struct {
    const char* what;
    Reply reply;
    bool property;
    std::u16string error;  // empty: completes
    std::u16string text;   // the server's message, kept as the query's text
  } cases[] = {
      {"304 to If-None-Match", Answer(304, ""), false, u"", u""},
      {"304, with error statuses as errors", Answer(304, ""), true, u"", u""},
      {"404", Answer(404, "<p>no such patch</p>"), false, u"", u"<p>no such patch</p>"},
      {"404, with error statuses as errors", Answer(404, "<p>no such patch</p>"), true,
       u"The server answered 404 Not Found.", u"<p>no such patch</p>"},
      {"a redirect loop's last 302", Answer(302, ""), false, u"", u"<p>moved</p>"},
      {"600", Answer(600, "odd"), true, u"", u"odd"},
      {"999, chunked", Answer(999, "odder", Reply::Framing::Chunked), false, u"", u"odder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = Download(c.reply, c.property);
    if (c.error.empty()) {
      EXPECT_TRUE(outcome.errors.empty());
      EXPECT_EQ(outcome.completed, std::vector<std::u16string>{u"patch"});
    } else {
      EXPECT_EQ(outcome.errors, (std::vector<ErrorEvent>{{c.error, kRunning}}));
      EXPECT_TRUE(outcome.completed.empty());
    }
    EXPECT_EQ(outcome.status, c.reply.status);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.size, 0) << "nothing was saved";
    EXPECT_TRUE(outcome.target == kGoodFile) << "the good file is untouched";
    EXPECT_EQ(outcome.names, std::vector<std::string>{"patch.bin"}) << "nothing left beside it";
  }
}

TEST(DownloadReplacement, AWhole2xxAnswerReplacesTheTarget) {
  for (const int status : {200, 203}) {
    SCOPED_TRACE(status);
    const Outcome outcome = Download(Answer(status, "the new patch"), true);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.target, "the new patch");
    EXPECT_EQ(outcome.size, 13);
    EXPECT_EQ(fetchling_test::Narrow(outcome.text), "<error>") << "a download's body is its file";
  }
}

// Answers without a body say nothing was saved, whatever length they announce, and leave the
// target as it was.
TEST(DownloadReplacement, AnswersWithoutABodySaveNothing) {
  const struct {
    const char* what;
    std::u16string method;
    Reply reply;
  } cases[] = {
      {"HEAD", u"HEAD", Answer(200, "the new patch")},
      {"204", u"GET", Answer(204, "")},
      {"304", u"GET", Answer(304, "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reply reply = c.reply;
    reply.announcedLength = 5000;
    const Outcome outcome = Download(reply, false, c.method);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.completed, std::vector<std::u16string>{u"patch"});
    EXPECT_EQ(outcome.size, 0);
    EXPECT_TRUE(outcome.target == kGoodFile);
  }
}

// A large body whose server stops sending after its first part.
constexpr std::uint64_t kSent = 600000;
Reply Stalled() {
  Reply reply;
  reply.contentType = "application/octet-stream";
  reply.generated = Reply::Generated{1000000, 5};
  reply.stallAfter = kSent;
  return reply;
}

// What arrived of Stalled() must be its first bytes, at least `atLeast` of them.
void ExpectBeginningOfStalled(const std::string& kept, std::uint64_t atLeast) {
  EXPECT_GE(kept.size(), atLeast);
  EXPECT_LE(kept.size(), kSent);
  EXPECT_TRUE(kept == fetchling::testing::DeterministicBytes(5, 0, kept.size()));
}

TEST(DownloadReplacement, KeptIncompleteDataWaitsAsAPartAndTheTargetKeepsItsFile) {
  const struct {
    const char* what;
    std::vector<std::int32_t> cancels;  // action 8's "delete incomplete downloads", in order
    bool destroy;
    bool property;  // "Delete all incomplete downloads on extension destroyed"
    // Nothing: the cancel may end the query before the destruction, or the destruction comes first
    // and overwrites its mark; either way the target keeps its file.
    std::optional<bool> partKept;
  } cases[] = {
      {"cancel with delete 0", {0}, false, false, true},
      {"cancel with delete 1", {1}, false, false, false},
      {"destruction, property off", {}, true, false, true},
      {"destruction, property on", {}, true, true, false},
      {"cancel with delete 1, then destruction with the property off",
       {1},
       true,
       false,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetchling_test::TempFolder folder;
    const std::filesystem::path target = folder.Write("patch.bin", kGoodFile);
    LoopbackServer server;
    server.Route("/file", fetchling::testing::Always(Stalled()));
    QueryGame game(
        c.property
            ? std::initializer_list<unsigned>{fetchling_test::kDeleteIncompleteDownloadsOnDestroy}
            : std::initializer_list<unsigned>{});
    game.DownloadTo(target.string());
    game.Run(u"GET", server.Url("/file"), u"patch");
    ASSERT_TRUE(game.RunUntil([&] {
      return game.Integer(fetchling_test::kRunningNumBytesDownloaded, {std::u16string(u"patch")}) >=
             std::int32_t(kSent / 3);
    }));
    for (const std::int32_t del : c.cancels) game.Cancel(u"patch", del);
    if (c.destroy) {
      game.Destroy();
    } else {
      ASSERT_TRUE(game.RunUntilNoQueryRuns());
      EXPECT_TRUE(game.errors.empty());
    }
    EXPECT_TRUE(ReadFile(target) == kGoodFile) << "the good file is untouched";
    const std::filesystem::path part = folder.Path() / "patch.bin.part";
    if (c.partKept.value_or(std::filesystem::exists(part))) {
      ExpectBeginningOfStalled(ReadFile(part), kSent / 3);
    } else {
      EXPECT_FALSE(std::filesystem::exists(part));
    }
  }
}

}  // namespace
