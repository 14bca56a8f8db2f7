// A Set-Cookie line read into its parts, and the dates of its Expires attribute: what a server
// sends, well formed or not, and what is refused.
#include "cookies/set_cookie.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "cookies/cookie.hpp"
#include "cookies/cookie_date.hpp"

namespace {

using fetchling::cookies::DaysToSeconds;
using fetchling::cookies::ParseCookieDate;
using fetchling::cookies::ParseSetCookie;
using fetchling::cookies::SetCookie;

// 21 Oct 2026 07:28:00 UTC.
const std::int64_t kOctober21 = DaysToSeconds(2026, 10, 21) + 7 * 3600 + 28 * 60;

TEST(CookieDate, ReadsTheFormsServersSend) {
  EXPECT_EQ(DaysToSeconds(1970, 1, 1), 0);
  EXPECT_EQ(DaysToSeconds(2000, 3, 1), 951868800);
  const struct {
    const char* text;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"Wed, 21 Oct 2026 07:28:00 GMT", kOctober21},
      {"Wednesday, 21-Oct-26 07:28:00 GMT", kOctober21},  // two-digit year
      {"Wed Oct 21 07:28:00 2026", kOctober21},           // asctime
      {"21 oct 2026 7:28:0", kOctober21},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Tue, 29 Feb 2028 00:00:00 GMT", DaysToSeconds(2028, 2, 29)},
      {"Thu, 29 Feb 2027 00:00:00 GMT", std::nullopt},  // not a leap year
      {"Wed, 32 Oct 2026 07:28:00 GMT", std::nullopt},
      {"Wed, 21 Oct 2026 24:00:00 GMT", std::nullopt},
      {"Wed, 21 Oct 1600 07:28:00 GMT", std::nullopt},
      {"Wed, 21 Oct 2026 GMT", std::nullopt},       // no time
      {"Wed, 21 2026 07:28:00 GMT", std::nullopt},  // no month
      {"tomorrow", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCookieDate(c.text), c.seconds) << c.text;
  }
}

TEST(SetCookieLine, ReadsNameValueAndAttributes) {
  const std::optional<SetCookie> full = ParseSetCookie(
      " SID = 31d4d96e407aad42 ; Path=/app; Domain=.Example.COM; Secure; HttpOnly; "
      "Expires=Wed, 21 Oct 2026 07:28:00 GMT; Max-Age=3600; SameSite=Lax");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->name, "SID");
  EXPECT_EQ(full->value, "31d4d96e407aad42");
  EXPECT_EQ(full->path, "/app");
  EXPECT_EQ(full->domain, "example.com");
  EXPECT_TRUE(full->secure);
  EXPECT_TRUE(full->httpOnly);
  EXPECT_EQ(full->expires, kOctober21);
  EXPECT_EQ(full->maxAge, 3600);

  const struct {
    std::string line;
    std::optional<std::string> path, domain;
    std::optional<std::int64_t> maxAge, expires;
  } attributes[] = {
      {"a=1; path=relative", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"a=1; Path=/x; Path=/y", "/y", std::nullopt, std::nullopt, std::nullopt},  // last wins
      {"a=1; Domain=", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"a=1; Max-Age=-5", std::nullopt, std::nullopt, -5, std::nullopt},
      {"a=1; Max-Age=1e3; Expires=soon", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"a=1; MAX-AGE=99999999999999999999999", std::nullopt, std::nullopt,
       std::numeric_limits<std::int64_t>::max() / 4, std::nullopt},
      {"a=1; Path=/" + std::string(1100, 'p'), std::nullopt, std::nullopt, std::nullopt,
       std::nullopt},  // too long: ignored
  };
  for (const auto& c : attributes) {
    SCOPED_TRACE(c.line);
    const std::optional<SetCookie> cookie = ParseSetCookie(c.line);
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->path, c.path);
    EXPECT_EQ(cookie->domain, c.domain);
    EXPECT_EQ(cookie->maxAge, c.maxAge);
    EXPECT_EQ(cookie->expires, c.expires);
  }
}

TEST(SetCookieLine, KeepsValuesAsSent) {
  const struct {
    const char* line;
    const char* name;
    const char* value;
  } cases[] = {
      {"a=", "a", ""},
      {"a=b=c", "a", "b=c"},
      {"a=\"quoted value\"", "a", "\"quoted value\""},
      {"token=x,y", "token", "x,y"},
  };
  for (const auto& c : cases) {
    const std::optional<SetCookie> cookie = ParseSetCookie(c.line);
    ASSERT_TRUE(cookie) << c.line;
    EXPECT_EQ(cookie->name, c.name);
    EXPECT_EQ(cookie->value, c.value);
  }
}

TEST(SetCookieLine, RefusesWhatIsNoCookie) {
  const std::string largest(fetchling::cookies::kMaxNameAndValueBytes - 1, 'v');
  EXPECT_TRUE(ParseSetCookie("n=" + largest));
  for (const std::string& line :
       {std::string(""), std::string("novalue"), std::string("=value"), std::string(" =value"),
        std::string("a=1\r\nX-Injected: yes"), std::string("a=b\x01"), std::string("a\tb=1"),
        std::string("a=b\tc"), "n=" + largest + "v"}) {
    EXPECT_FALSE(ParseSetCookie(line)) << line;
  }
}

}  // namespace
