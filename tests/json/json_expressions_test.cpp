// JSON read by path from the last response, end to end: the host stand-in runs the plug-in
// against the loopback server, and the game reads values, numbers, counts and member names, asks
// whether a path exists, and quotes texts for a body. A response that is not JSON is reported
// once; a path that is not one is reported at each reading.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/temp_folder.hpp"

namespace fetchling_test {
namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;

// Both fields of an ErrorEvent are compared in these tests, and this is the second one. The text,
// number, count, member name and condition readings that report an error here share it, so only
// the first field tells one fault from another.
constexpr char16_t kReadingJson[] = u"Reading JSON from the last response";

Reply JsonReply(std::string body) {
  Reply reply;
  reply.contentType = "application/json; charset=utf-8";
  reply.body = std::move(body);
  return reply;
}

// Runs a GET of `path` until it has been handed over.
[[nodiscard]] bool RunAndComplete(QueryGame& game, LoopbackServer& server,
                                  const std::string& path) {
  // Each call is one full response: the readings that follow it see this reply and no longer the
  // one before, which is how a test moves on from one document to the next.
  game.Run(u"GET", server.Url(path), u"json");
  return game.RunUntilNoQueryRuns();
}

// Goes through the same expression call as the game would, so a reading that fails gives an empty
// text here and leaves its reason in game.errors.
std::u16string JsonText(QueryGame& game, std::u16string path) {
  return game.Text(kJsonText, {std::move(path)});
}

constexpr char kLeaderboard[] = R"({
  "scores": [
    {"name": "Ada", "points": 1200, "ratio": 0.75},
    {"name": "Zo\u00eb \ud83d\ude00", "points": -3, "ratio": 1.50}
  ],
  "player": {"nickname": null, "level": 7, "title": ""},
  "big": 12345678901234567890,
  "huge": -1E400,
  "zero": 0e999,
  "key.with.dots": "found"
})";

TEST(JsonExpressions, ReadALeaderboardByPath) {
  LoopbackServer server;
  server.Route("/scores", fetchling::testing::Always(JsonReply(kLeaderboard)));
  QueryGame game;
  ASSERT_TRUE(RunAndComplete(game, server, "/scores"));

  EXPECT_EQ(JsonText(game, u"scores[0].name"), u"Ada");
  EXPECT_EQ(JsonText(game, u"scores[1].name"), u"Zo\u00eb \U0001F600");
  // Texts of numbers keep the spelling of the response, so the trailing zero of 1.50 survives
  // here, while the number expression further down gives 1.5.
  EXPECT_EQ(JsonText(game, u"scores[1].ratio"), u"1.50") << "as written";
  EXPECT_EQ(JsonText(game, u"big"), u"12345678901234567890");
  // Unquoted dots would split this name into three steps, so it needs brackets; single and double
  // quotes are both accepted.
  EXPECT_EQ(JsonText(game, u"['key.with.dots']"), u"found");
  EXPECT_EQ(JsonText(game, u"[\"key.with.dots\"]"), u"found");
  // A container reads as its JSON without the spaces of the source, members in their original
  // order.
  EXPECT_EQ(JsonText(game, u"player"), u"{\"nickname\":null,\"level\":7,\"title\":\"\"}");
  EXPECT_EQ(JsonText(game, u"player.nickname"), u"");
  EXPECT_EQ(JsonText(game, u"player.missing"), u"");

  EXPECT_EQ(game.Number(kJsonNumber, {std::u16string(u"scores[0].points")}), 1200.0f);
  EXPECT_EQ(game.Number(kJsonNumber, {std::u16string(u"scores[1].points")}), -3.0f);
  EXPECT_EQ(game.Number(kJsonNumber, {std::u16string(u"scores[1].ratio")}), 1.5f);
  // The float literal is already rounded to the nearest float, so this compares two roundings of
  // the same digits and not all twenty of them.
  EXPECT_EQ(game.Number(kJsonNumber, {std::u16string(u"big")}), 12345678901234567890.0f);
  // Too large for any finite value, the number becomes an infinity that keeps its sign; zero with
  // a huge exponent, on the next line, stays zero.
  EXPECT_EQ(game.Number(kJsonNumber, {std::u16string(u"huge")}), -INFINITY);
  EXPECT_EQ(game.Number(kJsonNumber, {std::u16string(u"zero")}), 0.0f);
  // The number expression has no error for a wrong type or a missing path: both give 0, and the
  // error list at the end of the test must still be empty.
  EXPECT_EQ(game.Number(kJsonNumber, {std::u16string(u"scores[0].name")}), 0.0f) << "a string";
  EXPECT_EQ(game.Number(kJsonNumber, {std::u16string(u"nowhere")}), 0.0f);

  EXPECT_EQ(game.Integer(kJsonCount, {std::u16string(u"scores")}), 2);
  EXPECT_EQ(game.Integer(kJsonCount, {std::u16string(u"player")}), 3);
  // The empty path has no steps and so stands for the root, whose six members are counted. Scalars
  // and missing paths count as 0.
  EXPECT_EQ(game.Integer(kJsonCount, {std::u16string(u"")}), 6);
  EXPECT_EQ(game.Integer(kJsonCount, {std::u16string(u"big")}), 0);
  EXPECT_EQ(game.Integer(kJsonCount, {std::u16string(u"nowhere")}), 0);

  // Walking an object whose names the game does not know.
  std::vector<std::u16string> names;
  // The count bounds the index just as in a game's own loop: "player" has 3 members, so 0, 1 and 2
  // are asked for and the names arrive in document order.
  for (std::int32_t i = 0; i < game.Integer(kJsonCount, {std::u16string(u"player")}); ++i) {
    names.push_back(game.Text(kJsonMemberName, {std::u16string(u"player"), i}));
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"nickname", u"level", u"title"}));
  // Index 3 is one past the last of three members, and -1 is below the first; both give an empty
  // name without an error.
  EXPECT_EQ(game.Text(kJsonMemberName, {std::u16string(u"player"), std::int32_t{3}}), u"");
  EXPECT_EQ(game.Text(kJsonMemberName, {std::u16string(u"player"), std::int32_t{-1}}), u"");
  EXPECT_EQ(game.Text(kJsonMemberName, {std::u16string(u"scores"), std::int32_t{0}}), u"")
      << "an array's items have no names";

  // An empty value and a missing one read the same; the condition tells them apart.
  const auto exists = [&game](std::u16string path) {
    return game.Condition(kJsonPathExists, {std::move(path)});
  };
  EXPECT_TRUE(exists(u"player.nickname"));
  EXPECT_TRUE(exists(u"player.title"));
  EXPECT_FALSE(exists(u"player.missing"));
  // "scores" holds two items, so index 1 is the last that exists and index 2 is already outside.
  EXPECT_TRUE(exists(u"scores[1]"));
  EXPECT_FALSE(exists(u"scores[2]"));
  EXPECT_TRUE(exists(u""));

  // The game runs on before its errors are compared, so that an error reported by one of the
  // readings above has had the chance to arrive.
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors, std::vector<ErrorEvent>{});
}

// The loop makes 15 readings of one bad response, five kinds three times over, and still expects a
// single error. The count restarts with the next response, even if its body is the same as an
// earlier one.
TEST(JsonExpressions, AResponseThatIsNotJsonIsReportedOnceForIt) {
  LoopbackServer server;
  Reply page;
  page.contentType = "text/html";
  page.body = "<html><body>502 Bad Gateway</body></html>";
  server.Route("/page", fetchling::testing::Always(page));
  // In the third line of this body two spaces, the three characters of "b" and another space fill
  // columns 1 to 6, so the 2 found in place of the colon stands at column 7.
  server.Route("/broken", fetchling::testing::Always(JsonReply("{\n  \"a\": 1,\n  \"b\" 2\n}")));
  QueryGame game;
  ASSERT_TRUE(RunAndComplete(game, server, "/page"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(JsonText(game, u"a"), u"");
    EXPECT_EQ(game.Number(kJsonNumber, {std::u16string(u"a")}), 0.0f);
    EXPECT_EQ(game.Integer(kJsonCount, {std::u16string(u"")}), 0);
    EXPECT_EQ(game.Text(kJsonMemberName, {std::u16string(u""), std::int32_t{0}}), u"");
    // The empty path exists in every document that could be read, so false here means there is no
    // document at all.
    EXPECT_FALSE(game.Condition(kJsonPathExists, {std::u16string(u"")}));
  }
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(
      game.errors,
      (std::vector<ErrorEvent>{
          {u"The last response is not JSON: line 1, column 1: expected a value.", kReadingJson}}));

  // Each response is read anew, and reported once.
  ASSERT_TRUE(RunAndComplete(game, server, "/broken"));
  // Two readings of the second bad response must add one error and not two, which the total of 3
  // below confirms.
  EXPECT_EQ(JsonText(game, u"a"), u"");
  EXPECT_EQ(JsonText(game, u"b"), u"");
  ASSERT_TRUE(RunAndComplete(game, server, "/page"));
  EXPECT_EQ(JsonText(game, u"a"), u"");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // An assertion and not an expectation, because the next checks index into the list and would
  // read past its end if errors were missing.
  ASSERT_EQ(game.errors.size(), 3u);
  EXPECT_EQ(game.errors[1],
            (ErrorEvent{u"The last response is not JSON: line 3, column 7: expected ':' after "
                        u"the member name.",
                        kReadingJson}));
  EXPECT_EQ(game.errors[2], game.errors[0]);
}

// The document itself is good, so these errors belong to the paths. Characters count from 1: in
// both paths "scores" takes 1 to 6 and the seventh is still valid, so the fault is at 8, the
// second dot in one and the x in the other.
TEST(JsonExpressions, APathThatIsNotOneIsReportedAtEachReading) {
  LoopbackServer server;
  server.Route("/scores", fetchling::testing::Always(JsonReply(kLeaderboard)));
  QueryGame game;
  ASSERT_TRUE(RunAndComplete(game, server, "/scores"));
  EXPECT_EQ(JsonText(game, u"scores..name"), u"");
  EXPECT_FALSE(game.Condition(kJsonPathExists, {std::u16string(u"scores[x]")}));
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors,
            (std::vector<ErrorEvent>{
                {u"The JSON path \"scores..name\" is not valid at character 8: a name must "
                 u"follow '.'.",
                 kReadingJson},
                {u"The JSON path \"scores[x]\" is not valid at character 8: brackets hold an "
                 u"index (0, 1, ...) or a name in quotes.",
                 kReadingJson}}));
}

// With no response to blame, the error comes at each reading: two readings before the first query
// give two errors. After a download the request has completed, yet its body went to the file, so
// the count is 0 and the reason differs.
TEST(JsonExpressions, NothingToReadBeforeAQueryOrFromADownload) {
  LoopbackServer server;
  server.Route("/scores", fetchling::testing::Always(JsonReply(kLeaderboard)));
  QueryGame game;
  EXPECT_EQ(JsonText(game, u"scores"), u"");
  EXPECT_FALSE(game.Condition(kJsonPathExists, {std::u16string(u"")}));

  TempFolder folder;
  // Must come before the query is run, since it decides where the body of that response goes.
  game.DownloadTo((folder.Path() / "scores.json").string());
  ASSERT_TRUE(RunAndComplete(game, server, "/scores"));
  EXPECT_EQ(game.Integer(kJsonCount, {std::u16string(u"scores")}), 0);
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors,
            (std::vector<ErrorEvent>{
                {u"No request has completed yet.", kReadingJson},
                {u"No request has completed yet.", kReadingJson},
                {u"The response was downloaded to a file, and so cannot be accessed as text.",
                 kReadingJson}}));
}

TEST(JsonExpressions, AQuotedTextGoesOutAsJsonAndReadsBackAsItself) {
  LoopbackServer server;
  // Sends the request's body back as the response, so what the game quoted is parsed again by its
  // own JSON reading.
  server.Route("/mirror", [](const ReceivedRequest& request) { return JsonReply(request.body); });
  QueryGame game;
  // Mixes what must be escaped (quotes, backslashes, line breaks, a tab, a control character) with
  // what must pass unchanged: accented letters, a character beyond 16 bits and the slash in the
  // closing tag.
  const std::u16string tricky = u"Zo\u00eb \"the\" \\ C:\\saves\r\n\ttab \x01 \U0001F600 </script>";
  const std::u16string quoted = game.Text(kJsonQuote, {tricky});
  EXPECT_EQ(quoted,
            u"\"Zo\u00eb \\\"the\\\" \\\\ C:\\\\saves\\r\\n\\ttab \\u0001 \U0001F600 </script>\"");
  // The quoted text brings its own surrounding quotes, so it is joined in as a whole value; adding
  // quotes here would break the body.
  game.SetBodyText(u"{\"name\": " + quoted + u", \"score\": 10}", u"application/json");
  game.Run(u"POST", server.Url("/mirror"), u"save");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].body, Narrow(u"{\"name\": " + quoted + u", \"score\": 10}"));
  EXPECT_EQ(JsonText(game, u"name"), tricky);
  // An empty text still yields a pair of quotes, so a body built around it stays valid JSON.
  EXPECT_EQ(game.Text(kJsonQuote, {std::u16string()}), u"\"\"");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors, std::vector<ErrorEvent>{});
}

}  // namespace
}  // namespace fetchling_test
