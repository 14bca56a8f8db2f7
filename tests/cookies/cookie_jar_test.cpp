// The jar's rules: which address may set a cookie, which requests it goes back with and in what
// order, when it expires or is replaced, and the bounds a hostile server meets.
#include "cookies/cookie_jar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fetchling::cookies::CookieAddress;
using fetchling::cookies::CookieJar;

// The calls below pass the time in, so the tests fix it in Unix seconds and reach later moments by
// adding to it.
constexpr std::int64_t kNow = 1'800'000'000;

// "https://host/path" or "http://host/path" as the jar sees it.
CookieAddress At(const std::string& address) {
  CookieAddress at;
  const std::size_t schemeEnd = address.find("://");
  at.https = address.substr(0, schemeEnd) == "https";
  const std::size_t hostStart = schemeEnd + 3;
  const std::size_t pathStart = address.find('/', hostStart);
  // For a bare host pathStart is npos, and the huge count that results makes substr take the rest;
  // the path then becomes "/".
  at.host = address.substr(hostStart, pathStart - hostStart);
  at.path = pathStart == std::string::npos ? "/" : address.substr(pathStart);
  return at;
}

// Each row sets one cookie from one address and then asks for the header at one or more addresses.
// Those marked false include near misses: badexample.com ends in example.com but not after a dot,
// and /docsets begins with /docs but not up to a slash.
TEST(CookieJar, SendsEachCookieWhereItsDomainAndPathMatch) {
  const struct {
    const char* what;
    const char* from;
    const char* line;
    std::vector<std::pair<const char*, bool>> sentTo;
  } cases[] = {
      {"host-only",
       "http://example.com/",
       "a=1",
       {{"http://example.com/", true},
        {"http://www.example.com/", false},
        {"http://other.com/", false}}},
      {"domain and subdomains",
       "http://www.example.com/",
       "a=1; Domain=example.com",
       {{"http://example.com/", true},
        {"http://deep.www.example.com/", true},
        {"http://badexample.com/", false},
        {"http://com/", false}}},
      {"domain naming the host itself",
       "http://example.com/",
       "a=1; Domain=.EXAMPLE.com",
       {{"http://example.com/x", true}, {"http://sub.example.com/", true}}},
      {"a Domain the host is not under",
       "http://example.com/",
       "a=1; Domain=other.com",
       {{"http://example.com/", false}, {"http://other.com/", false}}},
      {"a Domain of one label",
       "http://example.com/",
       "a=1; Domain=com",
       {{"http://example.com/", false}, {"http://other.com/", false}}},
      {"a Domain of a subdomain of the host",
       "http://example.com/",
       "a=1; Domain=sub.example.com",
       {{"http://sub.example.com/", false}}},
      {"an IP address is host-only",
       "http://127.0.0.1/",
       "a=1; Domain=127.0.0.1",
       {{"http://127.0.0.1/", true}}},
      {"an IP address widens to nothing",
       "http://10.0.0.1/",
       "a=1; Domain=0.0.1",
       {{"http://10.0.0.1/", false}}},
      {"an explicit path",
       "http://example.com/",
       "a=1; Path=/docs",
       {{"http://example.com/docs", true},
        {"http://example.com/docs/web", true},
        {"http://example.com/docsets", false},
        {"http://example.com/", false}}},
      {"the default path is the address's folder",
       "http://example.com/app/login.php",
       "a=1",
       {{"http://example.com/app", true},
        {"http://example.com/app/x", true},
        {"http://example.com/", false}}},
      {"the default path of a file at the root",
       "http://example.com/login",
       "a=1",
       {{"http://example.com/", true}, {"http://example.com/x/y", true}}},
      {"secure goes over https only",
       "https://example.com/",
       "a=1; Secure",
       {{"https://example.com/", true}, {"http://example.com/", false}}},
      {"secure is not set over http",
       "http://example.com/",
       "a=1; Secure",
       {{"https://example.com/", false}}},
      {"__Secure- needs Secure",
       "https://example.com/",
       "__Secure-a=1",
       {{"https://example.com/", false}}},
      {"__Host- needs Secure, the host and /",
       "https://example.com/",
       "__Host-a=1; Secure; Path=/; Domain=example.com",
       {{"https://example.com/", false}}},
      {"__Host- as it should be",
       "https://example.com/",
       "__Host-a=1; Secure; Path=/",
       {{"https://example.com/", true}}},
      {"not a cookie", "http://example.com/", "garbage", {{"http://example.com/", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new jar for each row, so a cookie from an earlier row cannot answer for this one.
    CookieJar jar;
    jar.Receive(At(c.from), c.line, kNow);
    for (const auto& [to, sent] : c.sentTo) {
      const std::string header = jar.CookieHeader(At(to), kNow);
      const std::string line = c.line;
      // The expected header is the name and value alone: "a=1; Path=/docs" is cut at the first ';'
      // to "a=1", and a line without attributes stays whole since find gives npos. A refused
      // cookie and one merely not sent both show as an empty header.
      EXPECT_EQ(header, sent ? line.substr(0, line.find(';')) : "") << to;
    }
  }
}

TEST(CookieJar, OrdersLongestPathFirstThenOldest) {
  CookieJar jar;
  const CookieAddress from = At("http://example.com/");
  // Received out of path order, so the header can match only if the jar sorts; root and root2
  // share a path and leave age to decide.
  jar.Receive(from, "root=1; Path=/", kNow);
  jar.Receive(from, "deep=2; Path=/a/b", kNow);
  jar.Receive(from, "mid=3; Path=/a", kNow);
  jar.Receive(from, "root2=4; Path=/", kNow);
  EXPECT_EQ(jar.CookieHeader(At("http://example.com/a/b/c"), kNow),
            "deep=2; mid=3; root=1; root2=4");
  // Replaced in place: the order of creation stays.
  jar.Receive(from, "root=5; Path=/", kNow);
  // Had the replacement counted as a new cookie, this would read "root2=4; root=5".
  EXPECT_EQ(jar.CookieHeader(At("http://example.com/"), kNow), "root=5; root2=4");
  EXPECT_EQ(jar.Value(At("http://example.com/a/b"), "mid", kNow), "3");
  // A lookup by name obeys paths too: /a covers /a/b but not /, and the miss is nullopt rather
  // than an empty value.
  EXPECT_EQ(jar.Value(At("http://example.com/"), "mid", kNow), std::nullopt);
}

TEST(CookieJar, ExpiresByMaxAgeOrExpires) {
  const struct {
    const char* what;
    const char* line;
    std::int64_t lastSecond;  // the last moment, from now, at which it is still sent
  } cases[] = {
      {"Max-Age", "a=1; Max-Age=60", 59},
      {"Expires", "a=1; Expires=Fri, 15 Jan 2027 08:01:00 GMT", 59},  // kNow is 08:00:00
      {"Max-Age wins over Expires", "a=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=10", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CookieJar jar;
    const CookieAddress at = At("http://example.com/");
    jar.Receive(at, c.line, kNow);
    // Both sides of the limit are read: with Max-Age=60 the cookie is sent at 59 seconds and gone
    // at exactly 60. The earlier moment comes first, so the check holds even if reading drops what
    // has expired.
    EXPECT_EQ(jar.CookieHeader(at, kNow + c.lastSecond), "a=1");
    EXPECT_EQ(jar.CookieHeader(at, kNow + c.lastSecond + 1), "");
  }
  // A session cookie lasts as long as the jar.
  CookieJar jar;
  jar.Receive(At("http://example.com/"), "s=1", kNow);
  EXPECT_EQ(jar.CookieHeader(At("http://example.com/"), kNow + 100'000'000), "s=1");
  ASSERT_EQ(jar.All(kNow).size(), 1u);
  EXPECT_FALSE(jar.All(kNow)[0].expires);
}

// Three ways to be expired on arrival are tried: a zero age, a past date and a negative age. The
// value sent along differs each time and must not matter.
TEST(CookieJar, AnExpiredCookieRemovesItsNamesake) {
  const CookieAddress at = At("http://example.com/app/x");
  for (const char* removal :
       {"a=; Max-Age=0", "a=gone; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "a=x; Max-Age=-1"}) {
    SCOPED_TRACE(removal);
    CookieJar jar;
    // Set from /app/x without a Path, this one gets /app, so the next cookie of the same name at /
    // is stored beside it, not over it.
    jar.Receive(at, "a=1", kNow);
    jar.Receive(at, "a=2; Path=/", kNow);
    jar.Receive(at, removal, kNow);  // the default path, /app: only that one goes
    // Ignoring the removal would give "a=1; a=2", and matching by name alone an empty header.
    EXPECT_EQ(jar.CookieHeader(at, kNow), "a=2");
  }
}

TEST(CookieJar, BoundsWhatAServerCanMakeItKeep) {
  using fetchling::cookies::kMaxCookies;
  using fetchling::cookies::kMaxCookiesPerDomain;
  CookieJar jar;
  const CookieAddress at = At("http://example.com/");
  for (std::size_t i = 0; i < kMaxCookiesPerDomain + 10; ++i) {
    jar.Receive(at, "c" + std::to_string(i) + "=1", kNow);
  }
  std::vector<fetchling::cookies::Cookie> all = jar.All(kNow);
  // All lists the oldest first, which the front and back checks rely on; the size is asserted so
  // that neither touches an empty list.
  ASSERT_EQ(all.size(), kMaxCookiesPerDomain);
  EXPECT_EQ(all.front().name, "c10") << "the oldest go first";
  EXPECT_EQ(all.back().name, "c" + std::to_string(kMaxCookiesPerDomain + 9));

  // A host for each cookie keeps the limit per domain out of play, so the overall limit is what
  // cuts in.
  for (std::size_t i = 0; i < kMaxCookies + 100; ++i) {
    jar.Receive(At("http://h" + std::to_string(i) + ".example.org/"), "a=1", kNow);
  }
  all = jar.All(kNow);
  ASSERT_EQ(all.size(), kMaxCookies);
  // The last index is kMaxCookies + 99. A full jar that turned newcomers away would pass the size
  // check but fail here.
  EXPECT_EQ(all.back().domain, "h" + std::to_string(kMaxCookies + 99) + ".example.org");
}

TEST(CookieJar, ClearForgetsEveryCookie) {
  CookieJar jar;
  // One cookie has a lifetime and the other lasts for the session, so clearing either kind alone
  // would fail.
  jar.Receive(At("http://example.com/"), "a=1; Max-Age=100", kNow);
  jar.Receive(At("http://example.com/"), "b=1", kNow);
  jar.Clear();
  EXPECT_EQ(jar.CookieHeader(At("http://example.com/"), kNow), "");
  EXPECT_TRUE(jar.All(kNow).empty());
}

}  // namespace
