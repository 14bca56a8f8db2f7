// Queries through a proxy set by the game: http passed on in absolute form, the credentials only
// on the way to the proxy, a refusal of them an error, "" back to direct, and proxy addresses
// that cannot be one refused before anything is sent.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "query/query_game.hpp"
#include "server/forward_proxy.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::ForwardProxy;
using fetchling::testing::LoopbackServer;
using fetchling::testing::ProxiedRequest;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;
using fetchling_test::Wide;

constexpr char16_t kSettingTheProxy[] = u"Setting the proxy";
const ForwardProxy::Credentials kAda{"ada", "s3cret"};
constexpr char kAdaBasic[] = "Basic YWRhOnMzY3JldA==";  // ada:s3cret

void SetProxy(QueryGame& game, const std::string& address, std::u16string user = u"",
              std::u16string password = u"") {
  game.Object().Action(fetchling_test::kSetProxy,
                       {Wide(address), std::move(user), std::move(password)});
}

// The server's address by the name localhost, the proxy being 127.0.0.1: Wine's WinHTTP writes a
// request in absolute form only when the proxy's host name differs from the server's, whatever
// their ports.
std::string Named(const LoopbackServer& server, const std::string& path) {
  return "http://localhost:" + std::to_string(server.Port()) + path;
}

// The requests that the proxy passed on; WinHTTP sends credentials only once the proxy has asked
// for them, so a 407 before them is left out.
std::vector<ProxiedRequest> Passed(const ForwardProxy& proxy) {
  std::vector<ProxiedRequest> passed;
  for (const ProxiedRequest& seen : proxy.Seen()) {
    if (seen.answer != 407) passed.push_back(seen);
  }
  return passed;
}

TEST(Proxy, HttpGoesThroughItAndOnlyItGetsTheCredentials) {
  LoopbackServer origin;
  ForwardProxy proxy(kAda);
  QueryGame game;
  SetProxy(game, proxy.Url(), u"ada", u"s3cret");
  // The address's own user name and password are the game's, never sent anywhere.
  const std::string address =
      "http://someone:hidden@localhost:" + std::to_string(origin.Port()) + "/echo";
  game.Run(u"GET", address, u"through");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors, std::vector<ErrorEvent>{});
  EXPECT_EQ(game.completed, std::vector<std::u16string>{u"through"});

  const std::vector<ProxiedRequest> passed = Passed(proxy);
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0].method, "GET");
  EXPECT_EQ(passed[0].target, Named(origin, "/echo")) << "absolute form, without the user name";
  EXPECT_EQ(passed[0].headers.at("proxy-authorization"), kAdaBasic);
  ASSERT_EQ(origin.Received().size(), 1u);
  EXPECT_EQ(origin.Received()[0].target, "/echo");
  EXPECT_EQ(origin.Received()[0].headers.count("proxy-authorization"), 0u);
  EXPECT_EQ(game.Integer(fetchling_test::kResponseStatusCode), 200);
  const std::u16string echo = game.Text(fetchling_test::kResponseContent);
  EXPECT_EQ(echo.find(u"s3cret"), std::u16string::npos);
  EXPECT_EQ(echo.find(u"hidden"), std::u16string::npos);
}

// A proxy that wants credentials refuses the query: an error, though not asked for.
void ExpectRefused(std::u16string user, std::u16string password) {
  LoopbackServer origin;
  ForwardProxy proxy(kAda);
  QueryGame game;
  SetProxy(game, proxy.Url(), std::move(user), std::move(password));
  game.Run(u"GET", Named(origin, "/echo"), u"refused");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  ASSERT_EQ(game.errors.size(), 1u);
  EXPECT_EQ(game.errors[0].text,
            u"The proxy refused the query: it asks for a user name and password (407 Proxy "
            u"Authentication Required), and none were given or they were refused.");
  EXPECT_EQ(game.errors[0].action, fetchling_test::kRunning);
  EXPECT_TRUE(game.completed.empty());
  // The proxy's answer is the last query's, as an error status's is.
  EXPECT_EQ(game.Integer(fetchling_test::kResponseStatusCode), 407);
  EXPECT_TRUE(origin.Received().empty());
}

TEST(Proxy, MissingCredentialsAreRefused) {
  ExpectRefused(u"", u"");
}

TEST(Proxy, WrongCredentialsAreRefused) {
  ExpectRefused(u"ada", u"wrong");
}

TEST(Proxy, UnreachableProxyIsNamed) {
  LoopbackServer origin;
  std::string address;
  {
    const ForwardProxy gone;
    address = gone.Url();
  }
  QueryGame game;
  SetProxy(game, address);
  game.Run(u"GET", Named(origin, "/echo"), u"nowhere");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors,
            (std::vector<ErrorEvent>{{u"Failed to connect to the proxy " + Wide(address) + u".",
                                      fetchling_test::kRunning}}));
  EXPECT_TRUE(origin.Received().empty());
}

TEST(Proxy, EmptyGoesDirectAgain) {
  LoopbackServer origin;
  ForwardProxy proxy;
  QueryGame game;
  game.Run(u"GET", Named(origin, "/echo"), u"before");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  SetProxy(game, proxy.Url());
  game.Run(u"GET", Named(origin, "/echo"), u"proxied");
  game.Run(u"GET", Named(origin, "/echo"), u"proxied again");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  SetProxy(game, "");
  game.Run(u"GET", Named(origin, "/echo"), u"direct");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors, std::vector<ErrorEvent>{});
  EXPECT_EQ(game.completed.size(), 4u);

  // Both queries set after the proxy went through it, neither of the others.
  EXPECT_EQ(Passed(proxy).size(), 2u);
  EXPECT_EQ(origin.Received().size(), 4u);
}

TEST(Proxy, MalformedProxyIsRefusedAndTheOneBeforeStays) {
  const auto invalid = [](const char* address, const char16_t* reason) {
    return u"The proxy address \"" + Wide(address) + u"\" is not valid: " + reason;
  };
  constexpr char16_t kForm[] = u"it must be http://host:port (as in http://proxy.example:3128).";
  constexpr char16_t kPort[] = u"it must name its port, a number from 1 to 65535.";
  const struct {
    const char* address;
    std::u16string user;
    std::u16string password;
    std::u16string error;
  } cases[] = {
      {"ftp://proxy.example:21", u"", u"", invalid("ftp://proxy.example:21", kForm)},
      {"https://proxy.example:443", u"", u"", invalid("https://proxy.example:443", kForm)},
      {"socks5://proxy.example:1080", u"", u"", invalid("socks5://proxy.example:1080", kForm)},
      {"proxy.example:3128", u"", u"", invalid("proxy.example:3128", kForm)},
      {"http://:3128", u"", u"", invalid("http://:3128", u"it names no host.")},
      {"http://", u"", u"", invalid("http://", u"it names no host.")},
      {"http://proxy.example", u"", u"", invalid("http://proxy.example", kPort)},
      {"http://proxy.example:", u"", u"", invalid("http://proxy.example:", kPort)},
      {"http://proxy.example:0", u"", u"", invalid("http://proxy.example:0", kPort)},
      {"http://proxy.example:65536", u"", u"", invalid("http://proxy.example:65536", kPort)},
      {"http://proxy.example:31x8", u"", u"", invalid("http://proxy.example:31x8", kPort)},
      {"http://proxy.example:3128/path", u"", u"",
       invalid("http://proxy.example:3128/path", u"nothing may follow the port.")},
      {"http://[::1]:3128", u"", u"",
       invalid("http://[::1]:3128",
               u"the host must be a name or an IPv4 address (letters, digits, '-', '.').")},
      {"http://pro xy:3128", u"", u"",
       invalid("http://pro xy:3128",
               u"the host must be a name or an IPv4 address (letters, digits, '-', '.').")},
      // Not echoed: it holds a password.
      {"http://ada:s3cret@proxy.example:3128", u"", u"",
       u"The proxy address must not hold a user name or password: give them as the action's own "
       u"parameters."},
      {"http://proxy.example:3128", u"ada:x", u"s3cret",
       u"The proxy user name cannot contain ':'."},
      {"http://proxy.example:3128", u"", u"s3cret", u"A proxy password needs a proxy user name."},
      {"", u"ada", u"s3cret", u"A proxy user name and password need a proxy address."},
  };
  LoopbackServer origin;
  ForwardProxy proxy;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    QueryGame game;
    SetProxy(game, proxy.Url());
    SetProxy(game, c.address, c.user, c.password);
    // The proxy set before still holds.
    const std::size_t before = proxy.Seen().size();
    game.Run(u"GET", Named(origin, "/echo"), u"after");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.error, kSettingTheProxy}}));
    EXPECT_EQ(game.completed, std::vector<std::u16string>{u"after"});
    EXPECT_EQ(proxy.Seen().size(), before + 1);
  }
}

TEST(Proxy, WellFormedAddressesAreTaken) {
  LoopbackServer origin;
  ForwardProxy proxy;
  const std::string port = std::to_string(proxy.Port());
  for (const std::string& address :
       {"HTTP://127.0.0.1:" + port, "http://LOCALHOST:" + port + "/"}) {
    SCOPED_TRACE(address);
    const std::size_t before = proxy.Seen().size();
    QueryGame game;
    SetProxy(game, address);
    game.Run(u"GET", Named(origin, "/echo"), u"taken");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors, std::vector<ErrorEvent>{});
    EXPECT_EQ(proxy.Seen().size(), before + 1);
  }
}

}  // namespace
