// Cookies kept between queries, end to end through the host stand-in against the loopback
// server: taken from every hop's Set-Cookie lines, sent back only where they belong beside the
// game's own Cookie header, read by name, cleared, saved to a cookie file and loaded from one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/temp_folder.hpp"

namespace fetchling_test {
namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;

constexpr char16_t kOnlyKept[] =
    u"The object does not keep cookies: check its property \"Keep cookies between queries\".";

// /login sets a session cookie and a persistent one; /cookies answers with the Cookie header it
// received ("" when none); /hop sets a cookie on its way to the address in ?to=.
void AddCookieRoutes(LoopbackServer& server) {
  Reply login;
  login.extraHeaders = {{"Set-Cookie", "SID=abc; Path=/; HttpOnly"},
                        {"Set-Cookie", "theme=dark; Max-Age=3600; Path=/"}};
  server.Route("/login", fetchling::testing::Always(login));
  server.Route("/cookies", [](const ReceivedRequest& request) {
    Reply reply;
    const auto cookie = request.headers.find("cookie");
    reply.body = cookie == request.headers.end() ? "" : cookie->second;
    return reply;
  });
  server.Route("/hop", [](const ReceivedRequest& request) {
    Reply reply;
    reply.status = 302;
    reply.extraHeaders = {{"Set-Cookie", "hop=1; Path=/"},
                          {"Location", request.QueryValue("to").value_or("/cookies")}};
    return reply;
  });
}

// The Cookie header a query to `url` sends, as /cookies answers it.
std::u16string CookiesSent(QueryGame& game, const std::string& url) {
  game.Run(u"GET", url, u"cookies");
  if (!game.RunUntilNoQueryRuns()) return u"(no answer)";
  return game.Text(kResponseContent);
}

void Login(QueryGame& game, const LoopbackServer& server) {
  game.Run(u"GET", server.Url("/login"), u"login");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
}

TEST(Cookies, KeptAndSentBackOnlyWhenTheObjectIsAsked) {
  LoopbackServer server;
  AddCookieRoutes(server);
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    QueryGame game = keep ? QueryGame({kKeepCookiesBetweenQueries}) : QueryGame();
    Login(game, server);
    EXPECT_EQ(game.Text(kCookie, {std::u16string(u"SID")}), keep ? u"abc" : u"");
    EXPECT_EQ(CookiesSent(game, server.Url("/cookies")), keep ? u"SID=abc; theme=dark" : u"");
    // The game's own Cookie header goes in the same header, after the kept cookies.
    game.Object().Action(kAddRequestHeader, {std::u16string(u"Cookie"), std::u16string(u"own=1")});
    EXPECT_EQ(CookiesSent(game, server.Url("/cookies")),
              keep ? u"SID=abc; theme=dark; own=1" : u"own=1");
    EXPECT_EQ(game.Text(kCookie, {std::u16string(u"theme")}), keep ? u"dark" : u"");
    EXPECT_EQ(game.Text(kCookie, {std::u16string(u"none")}), u"");
    EXPECT_TRUE(game.errors.empty());
  }
}

TEST(Cookies, RedirectHopsSetAndSendCookiesOfTheirOwnHost) {
  LoopbackServer server;
  AddCookieRoutes(server);
  const std::string port = std::to_string(server.Port());
  QueryGame game({kKeepCookiesBetweenQueries});
  Login(game, server);
  // The hop's cookie goes with the next hop already.
  EXPECT_EQ(CookiesSent(game, server.Url("/hop")), u"SID=abc; theme=dark; hop=1");
  // Another host (the same server under another name) gets none of 127.0.0.1's cookies, and
  // keeps the cookie its own hop set.
  const std::string elsewhere = "http://localhost:" + port;
  EXPECT_EQ(CookiesSent(game, elsewhere + "/hop?to=" + server.Url("/cookies")),
            u"SID=abc; theme=dark; hop=1");
  EXPECT_EQ(CookiesSent(game, server.Url("/hop?to=" + elsewhere + "/cookies")), u"hop=1");
  EXPECT_EQ(CookiesSent(game, elsewhere + "/cookies"), u"hop=1");
  EXPECT_TRUE(game.errors.empty());
}

TEST(Cookies, SavedToAFileAndLoadedByAnotherObject) {
  LoopbackServer server;
  AddCookieRoutes(server);
  TempFolder folder;
  const std::filesystem::path file = folder.Write("cookies.txt", "an older file\n");
  {
    QueryGame game({kKeepCookiesBetweenQueries});
    Login(game, server);
    game.Object().Action(kSaveCookies, {Wide(file.string())});
    EXPECT_TRUE(game.errors.empty());
  }
  const std::string text = ReadFile(file);
  EXPECT_EQ(text.find("an older file"), std::string::npos);
  EXPECT_NE(text.find("#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tSID\tabc\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("127.0.0.1\tFALSE\t/\tFALSE\t"), std::string::npos) << text;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"cookies.txt"}) << "no file left beside it";
#ifndef _WIN32
  // A session cookie is as good as a password: the file is its owner's alone.
  const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
  EXPECT_EQ(std::filesystem::status(file).permissions() & others, std::filesystem::perms::none);
#endif

  QueryGame restarted({kKeepCookiesBetweenQueries});
  restarted.Object().Action(kLoadCookies, {Wide(file.string())});
  EXPECT_EQ(CookiesSent(restarted, server.Url("/cookies")), u"SID=abc; theme=dark");
  restarted.Object().Action(kClearCookies, {});
  EXPECT_EQ(CookiesSent(restarted, server.Url("/cookies")), u"");
  EXPECT_TRUE(restarted.errors.empty());
}

TEST(Cookies, RefusesWhatCannotBeSavedOrLoaded) {
  TempFolder folder;
  const std::filesystem::path malformed =
      folder.Write("bad.txt", "# Netscape HTTP Cookie File\nexample.com\tFALSE\t/\n");
  const std::string missing = (folder.Path() / "missing.txt").string();
  const std::string noFolder = (folder.Path() / "no" / "cookies.txt").string();
  const struct {
    const char* what;
    bool keep;
    int action;
    std::string path;
    std::u16string error;  // the start of its text
  } cases[] = {
      {"loading, not kept", false, kLoadCookies, malformed.string(), kOnlyKept},
      {"saving, not kept", false, kSaveCookies, noFolder, kOnlyKept},
      {"a malformed file", true, kLoadCookies, malformed.string(),
       u"The cookie file \"" + Wide(malformed.string()) +
           u"\" is not one: line 2: it does not have 7 fields separated by tabs. No cookie was "
           u"loaded."},
      {"a missing file", true, kLoadCookies, missing,
       u"Couldn't read the cookie file \"" + Wide(missing) + u"\": "},
      {"a missing folder", true, kSaveCookies, noFolder,
       u"Couldn't write the cookie file \"" + Wide(noFolder) + u"\": "},
      {"an empty path", true, kSaveCookies, "", u"The cookie file's path is empty."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QueryGame game = c.keep ? QueryGame({kKeepCookiesBetweenQueries}) : QueryGame();
    game.Object().Action(c.action, {Wide(c.path)});
    ASSERT_TRUE(game.RunUntil([&] { return !game.errors.empty(); }));
    EXPECT_EQ(game.errors[0].text.substr(0, c.error.size()), c.error);
    EXPECT_EQ(game.errors[0].action,
              c.action == kLoadCookies ? u"Loading cookies" : u"Saving cookies");
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"bad.txt"}));
}

}  // namespace
}  // namespace fetchling_test
