// "system" as the proxy, where the system is the environment: http_proxy (only in lower case),
// no_proxy, and credentials in the variable's address. (On Windows it is WinHTTP's setting,
// which the library hands to WinHTTP.)
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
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
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

constexpr const char* kVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                      "HTTPS_PROXY", "no_proxy",   "NO_PROXY"};

// Sets the proxy variables to `values` (the others unset) for its lifetime.
class ScopedProxyEnvironment {
 public:
  explicit ScopedProxyEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : kVariables) {
      const char* before = getenv(name);
      saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
      unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedProxyEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  ScopedProxyEnvironment(const ScopedProxyEnvironment&) = delete;
  ScopedProxyEnvironment& operator=(const ScopedProxyEnvironment&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(SystemProxy, TheEnvironmentDecides) {
  LoopbackServer origin;
  ForwardProxy proxy(ForwardProxy::Credentials{"ada", "s3cret"});
  const std::string hostPort = "127.0.0.1:" + std::to_string(proxy.Port());
  const std::string withAda = "http://ada:s%33cret@" + hostPort;
  const struct {
    const char* what;
    std::map<std::string, std::string> environment;
    bool throughProxy;
    std::u16string error;
  } cases[] = {
      {"http_proxy", {{"http_proxy", withAda}}, true, u""},
      {"without a scheme", {{"http_proxy", "ada:s3cret@" + hostPort}}, true, u""},
      {"nothing set", {}, false, u""},
      {"only HTTP_PROXY, which a CGI server fills", {{"HTTP_PROXY", withAda}}, false, u""},
      {"only https_proxy", {{"https_proxy", withAda}}, false, u""},
      {"the host in no_proxy",
       {{"http_proxy", withAda}, {"no_proxy", "example.com, 127.0.0.1"}},
       false,
       u""},
      {"NO_PROXY *", {{"http_proxy", withAda}, {"NO_PROXY", "*"}}, false, u""},
      {"a name that only ends as the host does",
       {{"http_proxy", withAda}, {"no_proxy", "27.0.0.1"}},
       true,
       u""},
      // The address is not shown: it may hold a password.
      {"no port",
       {{"http_proxy", "http://ada:s3cret@127.0.0.1"}},
       false,
       u"The system's proxy (http_proxy) is not valid: it must name its port, a number from 1 "
       u"to 65535."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedProxyEnvironment environment(c.environment);
    const std::size_t seen = proxy.Seen().size();
    const std::size_t received = origin.Received().size();
    QueryGame game;
    game.Object().Action(fetchling_test::kSetProxy, {std::u16string(u"System"), u"", u""});
    game.Run(u"GET", origin.Url("/echo"), u"q");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    if (!c.error.empty()) {
      EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.error, fetchling_test::kRunning}}));
      EXPECT_EQ(origin.Received().size(), received);
      continue;
    }
    EXPECT_EQ(game.errors, std::vector<ErrorEvent>{});
    EXPECT_EQ(proxy.Seen().size(), seen + (c.throughProxy ? 1 : 0));
    EXPECT_EQ(origin.Received().size(), received + 1);
  }
}

}  // namespace
