// Request headers the game adds, refused when they could break the request, and the response's
// headers read by name.
#include <gtest/gtest.h>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

// The action text that accompanies each refusal, the second half of the expected ErrorEvent.
constexpr char16_t kAdding[] = u"Adding a request header";

// Prepares one header for the next Run, so it has to be called before it. Calls add up, and their
// order shows in the value when a name is repeated.
void AddHeader(QueryGame& game, std::u16string name, std::u16string value) {
  game.Object().Action(fetchling_test::kAddRequestHeader, {std::move(name), std::move(value)});
}

TEST(RequestHeaders, AreSentWithTheNextQueryOnly) {
  LoopbackServer server;
  QueryGame game;
  AddHeader(game, u"Authorization", u"Bearer abc.def");
  AddHeader(game, u"If-None-Match", u"\"v1\"");
  // These two names differ only in case and count as one header: the values are joined in the
  // order added, giving "one, two".
  AddHeader(game, u"X-Tag", u"one");
  AddHeader(game, u"x-tag", u"two");
  // An empty value is still sent; the check below finds the name present with nothing after it.
  AddHeader(game, u"X-Empty", u"");
  AddHeader(game, u"User-Agent", u"MyGame/1.0");
  AddHeader(game, u"X-Tabbed", u"a\tb");
  AddHeader(game, u"Connection", u"close");
  game.SetBodyText(u"{}", u"application/json");
  game.Run(u"POST", server.Url("/echo"), u"first");
  // Started without waiting for the first query, so the added headers must already belong to the
  // first one when its Run returns.
  game.Run(u"GET", server.Url("/echo"), u"second");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.errors.empty());
  const std::vector<fetchling::testing::ReceivedRequest> received = server.Received();
  // Stops here on any other count, since both entries are indexed below.
  ASSERT_EQ(received.size(), 2u);
  // The two queries run together and may reach the server in either order, so the method tells
  // them apart. If the GET came first, postFirst is false and the POST's headers are taken from
  // entry 1.
  const bool postFirst = received[0].method == "POST";
  const auto& first = received[postFirst ? 0 : 1].headers;
  const auto& second = received[postFirst ? 1 : 0].headers;
  // The server's record is looked up by lower-case names, whatever case the game used.
  EXPECT_EQ(first.at("authorization"), "Bearer abc.def");
  EXPECT_EQ(first.at("if-none-match"), "\"v1\"");
  EXPECT_EQ(first.at("x-tag"), "one, two") << "a name added twice";
  EXPECT_EQ(first.at("x-empty"), "");
  EXPECT_EQ(first.at("user-agent"), "MyGame/1.0");
  EXPECT_EQ(first.at("x-tabbed"), "a\tb") << "a tab is no control character here";
  EXPECT_EQ(first.at("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(first.at("connection"), "close") << "the game's replaces the library's";
  EXPECT_EQ(second.count("authorization"), 0u) << "the next query starts without them";
}

TEST(RequestHeaders, RefusedWithAMessageAndNeverSent) {
  // The first four cases break the name, the next seven the value, and the last three use names
  // the object keeps for itself, matched in any case but reported in their usual spelling: HOST is
  // named as "Host". The literals with \x01 and \x7f are split because a following b would be read
  // as another hex digit.
  const struct {
    std::u16string name;
    std::u16string value;
    std::u16string message;
  } cases[] = {
      {u"", u"x",
       u"The header name \"\" is not valid: use letters, digits and !#$%&'*+-.^_`|~ only."},
      {u"X Tag", u"x",
       u"The header name \"X Tag\" is not valid: use letters, digits and !#$%&'*+-.^_`|~ only."},
      {u"X-Tag:", u"x",
       u"The header name \"X-Tag:\" is not valid: use letters, digits and !#$%&'*+-.^_`|~ only."},
      {u"X-T\u00e4g", u"x",
       u"The header name \"X-T\u00e4g\" is not valid: use letters, digits and !#$%&'*+-.^_`|~ "
       u"only."},
      {u"X-Tag", u"a\r\nInjected: 1", u"The value of the header \"X-Tag\" contains a line break."},
      {u"X-Tag", u"a\nb", u"The value of the header \"X-Tag\" contains a line break."},
      {u"X-Tag", u"a\rb", u"The value of the header \"X-Tag\" contains a line break."},
      {u"X-Tag",
       u"a\x01"
       u"b",
       u"The value of the header \"X-Tag\" contains a control character."},
      {u"X-Tag", u"a\vb", u"The value of the header \"X-Tag\" contains a control character."},
      {u"X-Tag", u"a\fb", u"The value of the header \"X-Tag\" contains a control character."},
      {u"X-Tag",
       u"a\x7f"
       u"b",
       u"The value of the header \"X-Tag\" contains a control character."},
      {u"content-type", u"text/plain",
       u"The header \"Content-Type\" is set by the object itself; give a body's content type "
       u"with the body."},
      {u"Content-Length", u"5",
       u"The header \"Content-Length\" is set by the object itself; give a body's content type "
       u"with the body."},
      {u"HOST", u"example.com",
       u"The header \"Host\" is set by the object itself; give a body's content type with the "
       u"body."},
  };
  // A new server and game for each case, so the counts of errors and requests start at zero.
  for (const auto& c : cases) {
    SCOPED_TRACE(fetchling_test::Narrow(c.name));
    LoopbackServer server;
    QueryGame game;
    AddHeader(game, c.name, c.value);
    game.Run(u"GET", server.Url("/echo"), u"q");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    // The refusal is exactly one error and the query adds none of its own.
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.message, kAdding}}));
    ASSERT_EQ(server.Received().size(), 1u) << "the query runs without the refused header";
    // Guards the case with "a\r\nInjected: 1": sent as it is, its second line would reach the
    // server as a header of its own.
    EXPECT_EQ(server.Received()[0].headers.count("injected"), 0u);
    // A bad value drops the whole header; no shortened or cleaned form of it is sent.
    EXPECT_EQ(server.Received()[0].headers.count("x-tag"), 0u);
  }
}

TEST(ResponseHeaders, ReadByNameInAnyCase) {
  LoopbackServer server;
  Reply reply;
  reply.body = "{}";
  // X-Many goes out as two separate lines and is read back below as the single value "1, 2".
  reply.extraHeaders = {
      {"ETag", "\"abc\""}, {"Retry-After", "120"}, {"X-Many", "1"}, {"X-Many", "2"}};
  server.Route("/api", fetchling::testing::Always(reply));
  QueryGame game;
  EXPECT_EQ(game.Text(fetchling_test::kResponseHeader, {std::u16string(u"ETag")}), u"")
      << "no query yet";
  game.Run(u"GET", server.Url("/api"), u"api");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  const auto header = [&game](std::u16string name) {
    return game.Text(fetchling_test::kResponseHeader, {std::move(name)});
  };
  EXPECT_EQ(header(u"ETag"), u"\"abc\"");
  EXPECT_EQ(header(u"etag"), u"\"abc\"");
  EXPECT_EQ(header(u"RETRY-AFTER"), u"120");
  EXPECT_EQ(header(u"X-Many"), u"1, 2");
  // An absent header and an empty name both read as empty text, so the text alone does not tell a
  // missing header from an empty one.
  EXPECT_EQ(header(u"X-Absent"), u"");
  EXPECT_EQ(header(u""), u"");
  const std::u16string all = game.Text(fetchling_test::kResponseAllHeaders);
  // Each line is searched for separately, so the check depends neither on the order of the headers
  // nor on others the server adds. Every line ends in \r\n, and the Content-Length of 2 is the
  // size of the body "{}".
  EXPECT_NE(all.find(u"ETag: \"abc\"\r\n"), std::u16string::npos) << fetchling_test::Narrow(all);
  EXPECT_NE(all.find(u"Retry-After: 120\r\n"), std::u16string::npos);
  EXPECT_NE(all.find(u"Content-Length: 2\r\n"), std::u16string::npos);
  EXPECT_TRUE(game.errors.empty());
}

}  // namespace
