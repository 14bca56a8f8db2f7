// Responses kept in memory: any status completes, the text is decoded by its content type, and a
// response that could not be obtained or did not arrive whole is an error, not a completion.
#include <gtest/gtest.h>

#include <algorithm>

#include "fusion_host/system.hpp"
#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

using fetchling_test::kRunning;

// Fields not named here keep the defaults of `Reply`; tests that need a stall, a reset or another
// framing set it on the returned value. An empty `contentType` stands for an answer without that
// header, while an empty string would be a header with nothing in it.
Reply Answer(int status, std::optional<std::string> contentType, std::string body) {
  Reply reply;
  reply.status = status;
  reply.contentType = std::move(contentType);
  reply.body = std::move(body);
  return reply;
}

// Runs one GET on a route answering `reply`; the game has handed over its end afterwards.
void RunOn(QueryGame& game, LoopbackServer& server, Reply reply, std::u16string name = u"q") {
  // The handler holds its own copy of the reply, since it can still be called after this helper's
  // parameter is gone.
  server.Route("/answer", [reply](const ReceivedRequest&) { return reply; });
  game.Run(u"GET", server.Url("/answer"), std::move(name));
  // A failed ASSERT returns from this helper only. The calling test goes on with its own checks,
  // so a query that never ends shows up as several failures.
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
}

TEST(Response, AnyStatusCompletesAndItsBodyIsReadable) {
  const char page[] = "<html><body>Not here</body></html>";
  for (const int status : {200, 404, 500}) {
    SCOPED_TRACE(status);
    LoopbackServer server;
    // A new server and game for each status keep the event lists from carrying over; otherwise the
    // second pass would find two completions instead of one.
    QueryGame game;
    RunOn(game, server, Answer(status, "text/html; charset=utf-8", page));
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"q"}));
    EXPECT_EQ(game.completedWithPrefix, (std::vector<std::u16string>{u"q"}));
    EXPECT_EQ(game.Text(fetchling_test::kResponseContent), fetchling_test::Wide(page));
    EXPECT_EQ(game.Text(fetchling_test::kResponseContentType), u"text/html; charset=utf-8");
    // The page is 34 ASCII characters and `sizeof` counts the closing null too, so 2 * (35 - 1) =
    // 68. Doubling the byte count works only because each of these characters is one byte in UTF-8
    // and one unit in UTF-16.
    EXPECT_EQ(game.Integer(fetchling_test::kResponseSizeInBytes), 2 * int(sizeof page - 1))
        << "the size of the text in UTF-16";
  }
}

std::string Repeated(const std::string& text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// The twin for UTF-16, so that a long body and the text expected from it are built by the same
// repetition.
std::u16string Repeated(const std::u16string& text, std::size_t times) {
  std::u16string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

TEST(Response, TextIsDecodedByTheContentType) {
  // Several MiB of characters of every UTF-8 length, so that they straddle the pieces the text
  // is decoded in; and a byte that is not UTF-8 well past the first piece.
  constexpr std::size_t kMany = 300000;
  // One repetition is 1 + 2 + 3 + 4 = 10 bytes of UTF-8. In UTF-16 it is 1 + 1 + 1 + 2 = 5 units,
  // the last character being a surrogate pair, which is again 10 bytes. The expected size is
  // therefore 10 * kMany = 3000000 on either side of the decoding.
  const std::string mixed = Repeated("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", kMany);
  // 0xC3 opens a two-byte sequence, but "(" cannot continue one. The fault sits behind 3 MiB of
  // good text, so pieces decoded before it must be dropped as well: the expected text is empty and
  // the size is that of the raw body, 3145730.
  const std::string broken = std::string(3 * 1024 * 1024, 'a') + "\xc3(";
  const struct {
    const char* what;
    std::optional<std::string> contentType;
    // Bodies with null bytes are built with an explicit length, because a plain literal would end
    // at the first of them.
    std::string body;
    std::u16string text;
    // Bytes, not characters. Decoded text counts two per UTF-16 unit: "héllo €" has 7 units, hence
    // 14, though its UTF-8 body is 10 bytes long. Where decoding is refused it is the body's own
    // length, as with the 6 bytes of the image. Without a content type it is 0, even though four
    // bytes were sent.
    std::int32_t size;
  } cases[] = {
      {"UTF-8", "text/plain; charset=utf-8", "h\xc3\xa9llo \xe2\x82\xac", u"h\u00e9llo \u20ac", 14},
      {"ISO-8859-1", "text/plain; charset=iso-8859-1", "h\xe9llo", u"h\u00e9llo", 10},
      {"UTF-8 in many pieces", "text/plain; charset=utf-8", mixed,
       Repeated(u"a\u00e9\u20ac\U0001F600", kMany), static_cast<std::int32_t>(10 * kMany)},
      {"not UTF-8 after the first pieces", "text/plain; charset=utf-8", broken, u"",
       static_cast<std::int32_t>(broken.size())},
      {"a quoted charset in capitals", "text/plain; charset=\"UTF-8\"", "h\xc3\xa9", u"h\u00e9", 4},
      {"a parameter other than the charset", "text/plain; format=flowed", "h\xe9", u"h\u00e9", 4},
      {"JSON", "application/json", "{\"a\": 1}", u"{\"a\": 1}", 16},
      {"JSON, UTF-8 without a charset", "application/json", "\"\xc3\xa9\"", u"\"\u00e9\"", 6},
      {"UTF-16LE, which the library decodes", "text/plain; charset=utf-16le",
       std::string("h\0i\0", 4), u"hi", 4},
      {"no content type", std::nullopt, "body", u"", 0},
      // Refused by the decoding: completes with no text, the size stays as announced.
      {"an image", "image/png", std::string("\x89PNG\0\0", 6), u"", 6},
      {"an empty charset", "text/plain; charset=", "abc", u"", 3},
      {"a charset the library does not know", "text/plain; charset=koi8-r", "abc", u"", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    QueryGame game;
    RunOn(game, server, Answer(200, c.contentType, c.body));
    // Holds for the refused decodings too: a text that cannot be read leaves the content empty but
    // is no error for the game.
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(game.completed.size(), 1u);
    EXPECT_EQ(game.Text(fetchling_test::kResponseContent), c.text);
    EXPECT_EQ(game.Integer(fetchling_test::kResponseSizeInBytes), c.size);
  }
}

TEST(Response, BodiesWithoutALengthArriveWhole) {
  const std::string body(300000, 'x');
  // Neither framing tells the length in advance: chunked bodies end with a last chunk, the others
  // with the closing of the connection. The client has to find the end by itself, and must not
  // take a pause for it.
  for (const Reply::Framing framing : {Reply::Framing::Chunked, Reply::Framing::CloseDelimited}) {
    LoopbackServer server;
    QueryGame game;
    Reply reply = Answer(200, "text/plain", body);
    reply.framing = framing;
    // A third of the body, so that it does not go out in one go and a client that stops after its
    // first read comes out short.
    reply.trickleChunk = 100000;
    RunOn(game, server, reply);
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(game.completed.size(), 1u);
    // The body is ASCII, so UTF-16 units and bytes are equal in number. Comparing sizes also keeps
    // a failure from printing 300000 letters.
    EXPECT_EQ(game.Text(fetchling_test::kResponseContent).size(), body.size());
  }
}

TEST(Response, UnknownHostIsAnErrorAndNoCompletion) {
  QueryGame game;
  // A label longer than DNS allows: the lookup fails on this machine, no packet leaves it.
  const std::string host = std::string(70, 'a') + ".invalid";
  // The body and the POST give the request's expressions values of their own, which the end of the
  // test looks for after the failure.
  game.SetBodyText(u"x", u"text/plain");
  game.Run(u"POST", "http://" + host + "/page", u"lost");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // An ASSERT, because the lines below index the first error.
  ASSERT_EQ(game.errors.size(), 1u);
  const std::u16string& text = game.errors[0].text;
  EXPECT_FALSE(text.empty());
  // Error texts of an operating system can end in a line break; the one handed to the game must
  // not.
  EXPECT_NE(text.back(), u'\n');
  EXPECT_EQ(game.errors[0].action, kRunning);
  EXPECT_TRUE(game.completed.empty());
  EXPECT_TRUE(game.completedWithPrefix.empty());
  // The failed query is the last one all the same.
  EXPECT_EQ(game.Text(fetchling_test::kQueryName), u"lost");
  EXPECT_EQ(game.Text(fetchling_test::kRequestQueryMethod), u"POST");
  EXPECT_EQ(game.Text(fetchling_test::kRequestContentType), u"text/plain");
  EXPECT_EQ(game.Text(fetchling_test::kResponseContent), u"");
}

// The HTTP library's failures read alike on every system: games show and compare these texts.
TEST(Response, LibraryFailuresReadAlikeOnEverySystem) {
  // One second keeps the two cases that wait for the timeout short. It has to be set before the
  // queries run, and is declared first so that it covers them all.
  const fusion_host::ScopedTestSetting timeout("responseTimeoutMs", 1000);
  LoopbackServer server;
  Reply held;
  held.hold = true;
  server.Route("/held", fetchling::testing::Always(held));
  Reply stalled = Answer(200, "text/plain", std::string(1000, 'x'));
  // The status line and the first 100 of 1000 bytes arrive before the silence. The failure
  // therefore falls into reading the body, whereas the held route fails while the status line is
  // awaited.
  stalled.stallAfter = 100;
  server.Route("/stalled", fetchling::testing::Always(stalled));
  std::string refused;
  {
    // The server lives only to the end of this block. Its address outlives it in `refused` and
    // names a port that was just given up.
    const LoopbackServer gone;
    refused = gone.Url("/page");
  }  // nothing listens there any more
  const struct {
    const char* what;
    std::string url;
    std::u16string text;
  } cases[] = {
      {"a host that does not resolve", "http://" + std::string(70, 'a') + ".invalid/",
       u"Error resolving address"},
      {"a refused connection", refused, u"Failed to connect to any resolved endpoint"},
      {"no answer within the library's timeout", server.Url("/held"),
       u"Failed to read HTTP status line"},
      {"a body that stops for longer", server.Url("/stalled"), u"Failed to read response body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The game is new for each case while the server is shared, so the event lists hold one
    // query's outcome only.
    QueryGame game;
    game.Run(u"GET", c.url, u"failing");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    // Comparing the whole list checks the number of errors, the exact text and the action in one
    // go.
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.text, kRunning}}));
    EXPECT_TRUE(game.completed.empty());
  }
}

TEST(Response, BodyThatBreaksOffIsAnErrorAndNoCompletion) {
  const auto shortBody = [] {
    Reply reply = Answer(200, "text/plain", std::string(100000, 'x'));
    // The connection ends after 100000 of the 200000 bytes promised. Only the announced length
    // reveals that the body is short.
    reply.announcedLength = 200000;
    return reply;
  };
  const auto reset = [] {
    Reply reply = Answer(200, "text/plain", std::string(300000, 'x'));
    // The connection is reset after 131072 of 300000 bytes, so here the read itself fails. Both
    // ways must end in the same error text.
    reply.resetAfter = 131072;
    return reply;
  };
  const struct {
    const char* what;
    Reply reply;
  } cases[] = {{"fewer bytes than announced", shortBody()}, {"a reset mid-body", reset()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    QueryGame game;
    RunOn(game, server, c.reply, u"broken");
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{u"Failed to read response body", kRunning}}));
    EXPECT_TRUE(game.completed.empty());
    EXPECT_EQ(game.Text(fetchling_test::kQueryName), u"broken");
    // What did arrive is not offered as text, so a game cannot mistake a fragment for the answer.
    EXPECT_EQ(game.Text(fetchling_test::kResponseContent), u"");
  }
}

TEST(Response, TwoQueriesFillTheirOwnRecords) {
  LoopbackServer server;
  for (const std::string name : {"one", "two"}) {
    // The name is captured by value, because the loop variable ends with each pass and the handler
    // is called later.
    server.Route("/" + name, [name](const ReceivedRequest&) {
      Reply reply = Answer(200, "text/plain", "answer " + name);
      // "answer one" is 10 bytes, so it goes out as five pieces with pauses between them. That
      // gives the two answers time to overlap, and a mix-up of their records a chance to show.
      reply.trickleChunk = 2;
      reply.trickleDelay = std::chrono::milliseconds(1);
      return reply;
    });
  }
  QueryGame game;
  std::vector<std::u16string> seen;
  // The expressions are read inside the event, where they must describe the query that has just
  // completed. Read after the loop, they would only show the last one.
  game.Object().OnEvent(fetchling_test::kOnAnyQueryCompleted, {}, [&](fusion_host::Instance&) {
    seen.push_back(game.Text(fetchling_test::kQueryName) + u": " +
                   game.Text(fetchling_test::kResponseContent));
  });
  game.Run(u"GET", server.Url("/one"), u"one");
  game.Run(u"GET", server.Url("/two"), u"two");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // Either query may finish first, so the order is taken out before the comparison.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"one: answer one", u"two: answer two"}));
}

}  // namespace
