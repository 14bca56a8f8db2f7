// Queries sent again: which failures and statuses are retried, for which methods, how the last
// failure is told, bodies sent whole each time, and a cancel, a destruction or the wire's limit
// while a query waits for its next try. Against the loopback server's failing route.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fusion_host/game_memory.hpp"
#include "query/origin_client.hpp"
#include "query/query_game.hpp"
#include "server/deterministic_bytes.hpp"
#include "server/failing_route.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::kRunning;
using fetchling_test::QueryGame;
using fetchling_test::Wide;
using Clock = std::chrono::steady_clock;

// Short first waits: the backoff's doubling and cap are the policy's tests.
constexpr std::int32_t kFirstWait = 10;

// Goes before `Run`, and again before each further query that is to be retried. `retries` counts
// the tries after the first, and `firstWait` is in milliseconds.
void RetryNext(QueryGame& game, std::int32_t retries, std::int32_t firstWait = kFirstWait) {
  game.Object().Action(fetchling_test::kRetryNextQuery, {retries, firstWait});
}

// Compares the whole target, query string included, so requests that differ in their `key` alone
// are counted apart.
std::size_t RequestsTo(const LoopbackServer& server, const std::string& target) {
  std::size_t count = 0;
  for (const ReceivedRequest& request : server.Received()) count += request.target == target;
  return count;
}

bool EndsWith(const std::u16string& text, const std::u16string& end) {
  // The size is compared first: with a text shorter than `end` the unsigned subtraction would wrap
  // round.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Each row gives the failures the route is asked for and the tries allowed, then the requests
// expected. With fail=2 and 3 retries, two failures and the answer make 3 requests and one retry
// is left over. With fail=9 and 2 retries, all 1 + 2 = 3 tries fail and the last failure becomes
// the result.
TEST(Retry, FailuresThatMayPassAreTriedAgainForMethodsSafeToRepeat) {
  const struct {
    const char* what;
    std::string query;  // of /flaky
    // Tries beyond the first, so at most `retries` + 1 requests: 0 allows one, 2 allows three.
    std::int32_t retries;
    std::u16string method = u"GET";
    bool anyMethod = false;
    // Decides how a final error status is told: as an error when set, otherwise as a completed
    // query with that status.
    bool errorStatuses = false;
    std::size_t requests = 0;
    // The last error's text, or its end; the query completes with `status` when there is none.
    std::optional<std::u16string> errorEnd;
    // Not looked at in rows with an `errorEnd`, which put 0 here.
    std::int32_t status = 200;
  } cases[] = {
      {"503 twice, then the answer", "fail=2&with=503", 3, u"GET", false, false, 3, std::nullopt,
       200},
      {"429 with Retry-After 0", "fail=1&with=429&retry-after=0", 1, u"GET", false, false, 2,
       std::nullopt, 200},
      {"502", "fail=1&with=502", 1, u"HEAD", false, false, 2, std::nullopt, 200},
      {"504", "fail=1&with=504", 1, u"OPTIONS", false, false, 2, std::nullopt, 200},
      {"Retry-After as a date passed already",
       "fail=1&with=503&retry-after=Sun,%2006%20Nov%201994%2008:49:37%20GMT", 1, u"GET", false,
       false, 2, std::nullopt, 200},
      {"connections dropped before any answer", "fail=2&with=drop", 2, u"GET", false, false, 3,
       std::nullopt, 200},
      {"a body cut short", "fail=1&with=cut&n=200000", 1, u"GET", false, false, 2, std::nullopt,
       200},
      {"PUT and DELETE are safe to repeat", "fail=1&with=503", 1, u"PUT", false, false, 2,
       std::nullopt, 200},
      {"DELETE", "fail=1&with=503", 1, u"delete", false, false, 2, std::nullopt, 200},
      {"POST is not repeated", "fail=1&with=503", 3, u"POST", false, false, 1, std::nullopt, 503},
      {"POST is, when the game says so", "fail=1&with=503", 1, u"POST", true, false, 2,
       std::nullopt, 200},
      {"PATCH too", "fail=1&with=503", 1, u"PATCH", true, false, 2, std::nullopt, 200},
      {"no retries asked", "fail=1&with=503", 0, u"GET", false, false, 1, std::nullopt, 503},
      {"404 is not retried", "fail=1&with=404", 3, u"GET", false, false, 1, std::nullopt, 404},
      {"nor 500", "fail=1&with=500", 3, u"GET", false, false, 1, std::nullopt, 500},
      {"a Retry-After beyond two minutes ends the tries", "fail=1&with=503&retry-after=3600", 3,
       u"GET", false, false, 1, std::nullopt, 503},
      {"tries run out: the last 503 is the answer", "fail=9&with=503", 2, u"GET", false, false, 3,
       std::nullopt, 503},
      {"tries run out, error statuses as errors", "fail=9&with=503", 2, u"GET", false, true, 3,
       u"The server answered 503 Service Unavailable (after 3 tries).", 0},
      {"tries run out on dropped connections", "fail=9&with=drop", 2, u"GET", false, false, 3,
       u" (after 3 tries)", 0},
      {"one try only: no count in the error", "fail=9&with=503", 0, u"GET", false, true, 1,
       u"The server answered 503 Service Unavailable.", 0},
  };
  LoopbackServer server;
  server.Route("/flaky", fetchling::testing::FailingRoute());
  int key = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The server is shared by all rows and its list of requests keeps growing, while several rows
    // have the same `query`. The running key gives each row a target of its own, so that its count
    // leaves out the others' requests.
    const std::string target = "/flaky?" + c.query + "&key=" + std::to_string(++key);
    // A bare braced list cannot be an operand of the conditional operator, so both arms name the
    // type.
    QueryGame game(c.errorStatuses
                       ? std::initializer_list<unsigned>{fetchling_test::kErrorStatusesAreErrors}
                       : std::initializer_list<unsigned>{});
    RetryNext(game, c.retries);
    if (c.anyMethod) game.Object().Action(fetchling_test::kRetryAnyMethod, {});
    game.Run(c.method, server.Url(target), u"flaky");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(RequestsTo(server, target), c.requests);
    if (c.errorEnd) {
      ASSERT_EQ(game.errors.size(), 1u);
      // Comparing the end is enough to check the count: the row with dropped connections leaves
      // the text before it open, and the row with a single try ends at the full stop, which shows
      // that no count follows.
      EXPECT_TRUE(EndsWith(game.errors[0].text, *c.errorEnd))
          << fetchling_test::Narrow(game.errors[0].text);
      EXPECT_EQ(game.errors[0].action, kRunning);
      continue;
    }
    // This holds for a last answer of 503 or 404 too: without the property, an error status still
    // completes the query.
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(game.completed, std::vector<std::u16string>{u"flaky"});
    EXPECT_EQ(game.Integer(fetchling_test::kResponseStatusCode), c.status);
  }
}

TEST(Retry, ARefusedConnectionOrATimeoutIsTriedAgainAndTheErrorSaysHowOften) {
  std::string refused;
  {
    // The server is gone at the end of this block and its URL is kept, so that nothing listens at
    // that port when the query connects.
    LoopbackServer gone;
    refused = gone.Url("/");
  }
  LoopbackServer server;
  Reply held;
  held.hold = true;
  server.Route("/hold", fetchling::testing::Always(held));
  const struct {
    const char* what;
    std::string url;
    std::int32_t retries;
    std::u16string error;
  } cases[] = {
      {"refused", refused, 2, u"Failed to connect to any resolved endpoint (after 3 tries)"},
      {"timed out", server.Url("/hold"), 1,
       u"The query timed out after waiting 1 second for the server (after 2 tries)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QueryGame game;
    // In seconds, as the expected text says; short, because the held row has to sit through it.
    game.Object().Action(fetchling_test::kSetTimeout, {std::int32_t{1}});
    RetryNext(game, c.retries);
    game.Run(u"GET", c.url, u"q");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    // The whole list is compared: one error for the query, not one for each failed try.
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.error, kRunning}}));
  }
  // The first try and one retry of the second row; the refused row went to another port and adds
  // nothing.
  EXPECT_EQ(RequestsTo(server, "/hold"), 2u);
}

// The body goes again whole on each try, from text, a file, the game's memory or a form's file.
TEST(Retry, EveryTrySendsTheWholeBody) {
  const std::string body = fetchling::testing::DeterministicBytes(9, 0, 300000);
  // The text case needs its own body: it passes through `Wide`, which expects UTF-8, and the
  // generated bytes need not be that.
  const std::string text(300000, 't');
  fetchling_test::TempFolder folder;
  const std::filesystem::path file = folder.Path() / "save.bin";
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // query reads it.
  std::ofstream(file, std::ios::binary) << body;
  // Lives until the end of the test, since later tries read the bytes from this address again.
  const fusion_host::GameMemory memory(body);
  LoopbackServer server;
  server.Route("/flaky", fetchling::testing::FailingRoute());
  const struct {
    const char* what;
    std::function<void(QueryGame&)> setBody;
    // Refers to `body` or `text` above, which outlive the table.
    const std::string& sent;
    bool inForm;  // the bytes are a part of a multipart body, the same in every try
  } cases[] = {
      {"text", [&](QueryGame& game) { game.SetBodyText(Wide(text), u"text/plain"); }, text, false},
      {"file",
       [&](QueryGame& game) { game.SetBodyFile(file.string(), u"application/octet-stream"); }, body,
       false},
      {"memory",
       [&](QueryGame& game) {
         game.SetBodyMemory(memory.Address(), memory.Size(), u"application/octet-stream");
       },
       body, false},
      {"form",
       [&](QueryGame& game) {
         game.Object().Action(fetchling_test::kAddFormFileField,
                              {u"save", Wide(file.string()), u"", u""});
       },
       body, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // `what` doubles as the key that tells the cases' requests apart. It enters the URL unescaped,
    // so keep it to one plain word.
    const std::string target = std::string("/flaky?fail=2&with=503&key=") + c.what;
    QueryGame game;
    c.setBody(game);
    RetryNext(game, 2);
    // PUT is repeated without the game's leave, so no `kRetryAnyMethod` is needed. Two failures
    // use up both retries, and the third try is answered.
    game.Run(u"PUT", server.Url(target), u"save");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.completed, std::vector<std::u16string>{u"save"});
    std::size_t tries = 0;
    std::optional<std::string> first;
    for (const ReceivedRequest& request : server.Received()) {
      if (request.target != target) continue;
      ++tries;
      if (!first) first = request.body;
      // Each try is compared with the first, and the first with the expected bytes below, which
      // covers them all. `EXPECT_TRUE` with the size keeps a failure from printing 300000 bytes.
      EXPECT_TRUE(request.body == *first) << "try " << tries << ": " << request.body.size();
    }
    ASSERT_TRUE(first);
    if (c.inForm) {
      // The form wraps the file's bytes in part headers and boundaries, so they are searched for
      // within the body.
      EXPECT_NE(first->find(c.sent), std::string::npos);
    } else {
      EXPECT_TRUE(*first == c.sent) << first->size();
    }
    EXPECT_EQ(tries, 3u);
  }
}

// A wait long enough that the game's cancel or destruction comes during it. The answer that
// starts it comes at once from the loopback server: the frames after it let it arrive.
struct Waiting {
  // Declared before `game` and so destroyed after it: the server is still there while the query is
  // being ended.
  LoopbackServer server;
  QueryGame game;
  std::string target = "/flaky?fail=9&with=503";

  Waiting() {
    server.Route("/flaky", fetchling::testing::FailingRoute());
    RetryNext(game, 3, 30000);  // at least 15 s before the next try
    game.Run(u"GET", server.Url(target), u"waiting");
    // `EXPECT_TRUE`, because the fatal `ASSERT_TRUE` returns from its function and cannot be used
    // in a constructor.
    EXPECT_TRUE(server.WaitForRequests(1, fetchling_test::kGenerous));
    // The condition never holds, so this runs frames for the full 300 ms and its false result is
    // expected.
    game.RunUntil([] { return false; }, std::chrono::milliseconds(300));
  }
};

TEST(Retry, ACancelDuringTheWaitEndsTheQueryAtOnceAndNothingIsSentAfter) {
  Waiting waiting;
  QueryGame& game = waiting.game;
  const Clock::time_point start = Clock::now();
  // The prefix "wait" fits the query's name, "waiting".
  game.Cancel(u"wait", 1);
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // Less than the 15 s that the wait lasts at least, so a query that merely sat it out would fail
  // here.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{u"Operation canceled", kRunning}}));
  EXPECT_TRUE(game.completed.empty());
  EXPECT_EQ(RequestsTo(waiting.server, waiting.target), 1u);
}

TEST(Retry, DestroyingTheObjectDuringTheWaitReturnsAtOnce) {
  Waiting waiting;
  const Clock::time_point start = Clock::now();
  waiting.game.Destroy();
  // Times the call alone, with no frames run: `Destroy` must not sit out the wait before it
  // returns.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(RequestsTo(waiting.server, waiting.target), 1u);
}

// Queries waiting for their next try give their places on the wire to others.
TEST(Retry, AQueryWaitingToBeSentAgainHoldsNoPlaceOnTheWire) {
  constexpr int kLimit = static_cast<int>(fetchling::query::OriginClient::kConnectionLimit);
  LoopbackServer server;
  server.Route("/flaky", fetchling::testing::FailingRoute());
  QueryGame game;
  for (int i = 0; i < kLimit; ++i) {
    // Repeated for each query, because the setting covers the next one only.
    RetryNext(game, 1, 30000);
    game.Run(u"GET", server.Url("/flaky?fail=9&key=" + std::to_string(i)),
             u"waiting" + Wide(std::to_string(i)));
  }
  // All `kLimit` requests have to be at the server before "other" starts; otherwise it might find
  // a place that had not been taken yet.
  ASSERT_TRUE(server.WaitForRequests(kLimit, fetchling_test::kGenerous));
  game.Run(u"GET", server.Url("/echo"), u"other");
  // Well before the first of them tries again (15 s at least): no place was free till then.
  ASSERT_TRUE(game.RunUntil([&] { return !game.completed.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(game.completed, std::vector<std::u16string>{u"other"});
  // Queries between two tries still count as running. The prefix leaves out "other", so the figure
  // is exactly `kLimit`.
  EXPECT_EQ(game.Integer(fetchling_test::kRunningTotalQueries, {std::u16string(u"waiting")}),
            kLimit);
  // Ends the queries in the midst of their waits; running frames until they finished would take 15
  // s or more.
  game.Destroy();
}

}  // namespace
