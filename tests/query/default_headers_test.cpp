// Default request headers: kept by the object and sent with every later query, downloads included,
// until removed; a header the query adds itself overrides a default of the same name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

// The second member of the errors expected below. It ties them to the setting of the default,
// where an error of the query itself would carry kRunning.
constexpr char16_t kSetting[] = u"Setting a default request header";

void SetDefault(QueryGame& game, std::u16string name, std::u16string value) {
  game.Object().Action(fetchling_test::kSetDefaultHeader, {std::move(name), std::move(value)});
}

// Runs one query to the end and gives the headers the server received for it.
std::map<std::string, std::string> SentHeaders(QueryGame& game, LoopbackServer& server,
                                               const std::optional<std::string>& download) {
  // The server is shared by several calls and keeps its earlier requests, so the new one is
  // recognised by the count growing by exactly one.
  const std::size_t before = server.Received().size();
  if (download) game.DownloadTo(*download);
  game.Run(u"GET", server.Url("/echo"), u"q");
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  const std::vector<ReceivedRequest> received = server.Received();
  EXPECT_EQ(received.size(), before + 1);
  // An ASSERT cannot be used in a function that returns a value, so the count is checked again
  // here, before back() is called on a list that may be empty.
  if (received.size() != before + 1) return {};
  return received.back().headers;
}

// The steps run in order on one object, and each starts from the defaults that the earlier ones
// left. Moving or removing a step changes what the later ones must expect.
TEST(DefaultHeaders, GoWithEveryLaterQueryUntilRemoved) {
  // An empty optional stands for a header that was not sent, which differs from one sent with an
  // empty value.
  const std::optional<std::string> kAbsent;
  // The names in expected are in lower case, because they are looked up that way in the received
  // headers, whatever case the step used to set them.
  const struct {
    const char* what;
    std::function<void(QueryGame&)> prepare;
    bool download;
    // The headers looked at, with the value expected; nothing: not sent.
    std::map<std::string, std::optional<std::string>> expected;
  } steps[] = {
      {"two defaults",
       [](QueryGame& game) {
         SetDefault(game, u"Authorization", u"Bearer one");
         SetDefault(game, u"X-Api-Key", u"k1");
       },
       false,
       {{"authorization", "Bearer one"}, {"x-api-key", "k1"}}},
      {"still there for the next query, a download",
       [](QueryGame&) {},
       true,
       {{"authorization", "Bearer one"}, {"x-api-key", "k1"}}},
      {"a default set again replaces its value, whatever the name's case",
       [](QueryGame& game) { SetDefault(game, u"AUTHORIZATION", u"Bearer two"); },
       false,
       {{"authorization", "Bearer two"}, {"x-api-key", "k1"}}},
      {"the query's own header overrides the default of that name",
       [](QueryGame& game) {
         // Differs in case from the default X-Api-Key, so this also checks that the override
         // matches names without regard to case. The next step expects k1 again.
         game.Object().Action(fetchling_test::kAddRequestHeader,
                              {std::u16string(u"x-API-key"), std::u16string(u"mine")});
       },
       false,
       {{"authorization", "Bearer two"}, {"x-api-key", "mine"}}},
      {"the override lasted one query",
       [](QueryGame&) {},
       false,
       {{"authorization", "Bearer two"}, {"x-api-key", "k1"}}},
      {"one removed, by a name in another case",
       [](QueryGame& game) {
         game.Object().Action(fetchling_test::kRemoveDefaultHeader, {std::u16string(u"x-api-KEY")});
         // Removing a name that was never set has to pass quietly: an error from it would fail the
         // check after the loop.
         game.Object().Action(fetchling_test::kRemoveDefaultHeader,
                              {std::u16string(u"X-Never-Set")});
       },
       true,
       {{"authorization", "Bearer two"}, {"x-api-key", kAbsent}}},
      {"a default replaces the library's own User-Agent",
       [](QueryGame& game) { SetDefault(game, u"User-Agent", u"MyGame/2.0"); },
       false,
       {{"user-agent", "MyGame/2.0"}}},
      {"all removed",
       [](QueryGame& game) { game.Object().Action(fetchling_test::kRemoveAllDefaultHeaders, {}); },
       true,
       {{"authorization", kAbsent}, {"x-api-key", kAbsent}}},
  };
  fetchling_test::TempFolder folder;
  LoopbackServer server;
  QueryGame game;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.prepare(game);
    const std::map<std::string, std::string> sent = SentHeaders(
        game, server,
        step.download ? std::optional<std::string>((folder.Path() / "got.txt").string()) : kAbsent);
    for (const auto& [name, value] : step.expected) {
      const auto found = sent.find(name);
      // Turns the lookup into an optional, so that one comparison covers a wrong value, a missing
      // header and one that should not be there.
      EXPECT_EQ(found == sent.end() ? kAbsent : std::optional<std::string>(found->second), value)
          << name;
    }
  }
  // Checked once for the whole sequence, since the errors of all steps collect in the same object.
  EXPECT_TRUE(game.errors.empty());
  // All the downloading steps write to the same path, so this sees the file as the last of them
  // left it.
  EXPECT_NE(fetchling_test::ReadFile(folder.Path() / "got.txt").find("GET /echo"),
            std::string::npos)
      << "the downloads went to their file";
}

TEST(DefaultHeaders, RefusedAsTheNextQuerysHeadersAreAndNeverKept) {
  // The value with the control character is written as two literals because a hex escape takes in
  // all hex digits that follow it, and "b" is one: joined, they would give the single character
  // 0x1B.
  const struct {
    std::u16string name;
    std::u16string value;
    std::u16string message;
  } cases[] = {
      {u"X Key", u"x",
       u"The header name \"X Key\" is not valid: use letters, digits and !#$%&'*+-.^_`|~ only."},
      {u"", u"x",
       u"The header name \"\" is not valid: use letters, digits and !#$%&'*+-.^_`|~ only."},
      {u"X-Key", u"a\r\nInjected: 1", u"The value of the header \"X-Key\" contains a line break."},
      {u"X-Key",
       u"a\x01"
       u"b",
       u"The value of the header \"X-Key\" contains a control character."},
      {u"Content-Length", u"5",
       u"The header \"Content-Length\" is set by the object itself; give a body's content type "
       u"with the body."},
  };
  LoopbackServer server;
  for (const auto& c : cases) {
    SCOPED_TRACE(fetchling_test::Narrow(c.name));
    // A new object for each case, so that the list of errors holds this case's alone. The server
    // is shared.
    QueryGame game;
    SetDefault(game, c.name, c.value);
    // The refusal must not stop the query that follows: SentHeaders expects it to run to its end
    // and to reach the server.
    const std::map<std::string, std::string> sent = SentHeaders(game, server, std::nullopt);
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.message, kSetting}}));
    EXPECT_EQ(sent.count("x-key"), 0u);
    // Passed on unchanged, the value "a\r\nInjected: 1" would end its own line and arrive as a
    // second header with this name.
    EXPECT_EQ(sent.count("injected"), 0u);
    // The request may carry a length of its own or none, so only the refused value 5 is ruled out.
    EXPECT_TRUE(sent.count("content-length") == 0 || sent.at("content-length") != "5");
  }
}

}  // namespace
