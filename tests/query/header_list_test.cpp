// The response's headers read one by one, by position: how many there are, and each one's name
// and value, in the order the server sent them, a header sent twice (Set-Cookie) once each time.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"

namespace fetchling_test {
namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::Reply;
using Headers = std::vector<std::pair<std::u16string, std::u16string>>;

Headers HeadersOf(QueryGame& game) {
  Headers headers;
  const std::int32_t count = game.Integer(kResponseHeaderCount);
  for (std::int32_t i = 0; i < count; ++i) {
    headers.emplace_back(game.Text(kResponseHeaderName, {i}), game.Text(kResponseHeaderValue, {i}));
  }
  return headers;
}

TEST(ResponseHeaderList, EachHeaderByPosition) {
  LoopbackServer server;
  Reply reply;
  reply.body = "{}";
  reply.contentType = "application/json";
  reply.extraHeaders = {{"X-Zeta", "last"},
                        {"Set-Cookie", "SID=1; Expires=Wed, 21 Oct 2026 07:28:00 GMT"},
                        {"ETag", "\"abc\""},
                        {"Set-Cookie", "theme=dark"}};
  server.Route("/api", fetchling::testing::Always(reply));
  QueryGame game;
  EXPECT_EQ(game.Integer(kResponseHeaderCount), 0) << "no query yet";
  EXPECT_EQ(game.Text(kResponseHeaderName, {std::int32_t{0}}), u"");
  game.Run(u"GET", server.Url("/api"), u"api");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());

  EXPECT_EQ(HeadersOf(game),
            (Headers{{u"Content-Type", u"application/json"},
                     {u"Content-Length", u"2"},
                     {u"X-Zeta", u"last"},
                     {u"Set-Cookie", u"SID=1; Expires=Wed, 21 Oct 2026 07:28:00 GMT"},
                     {u"ETag", u"\"abc\""},
                     {u"Set-Cookie", u"theme=dark"}}));
  // By name, a repeated header still reads as its values joined.
  EXPECT_EQ(game.Text(kResponseHeader, {std::u16string(u"set-cookie")}),
            u"SID=1; Expires=Wed, 21 Oct 2026 07:28:00 GMT, theme=dark");
  for (const std::int32_t outside : {-1, 6, 1000}) {
    EXPECT_EQ(game.Text(kResponseHeaderName, {outside}), u"");
    EXPECT_EQ(game.Text(kResponseHeaderValue, {outside}), u"");
  }
  // The same headers as the one-text form gives them.
  std::u16string lines;
  for (const auto& [name, value] : HeadersOf(game)) lines += name + u": " + value + u"\r\n";
  EXPECT_EQ(lines, game.Text(kResponseAllHeaders));
  EXPECT_TRUE(game.errors.empty());
}

TEST(ResponseHeaderList, NoneWhenNoResponseArrived) {
  std::string refused;
  {
    const LoopbackServer gone;
    refused = gone.Url("/page");
  }  // nothing listens there any more
  QueryGame game;
  game.Run(u"GET", refused, u"refused");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  ASSERT_EQ(game.errors.size(), 1u);
  EXPECT_EQ(game.Integer(kResponseHeaderCount), 0);
  EXPECT_EQ(game.Text(kResponseHeaderValue, {std::int32_t{0}}), u"");
}

}  // namespace
}  // namespace fetchling_test
