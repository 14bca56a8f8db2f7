// A server's Set-Cookie lines and a cookie file, both untrusted. Each input is split at line
// breaks into Set-Cookie lines that a jar takes from one of a few addresses: whatever it keeps
// stays within its bounds, goes only where its domain and path match, writes to a cookie file
// that reads back the same, and the jar's Cookie header holds no line break. The whole input is
// also read as a cookie file: read or refused at a line that exists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cookies/cookie_date.hpp"
#include "cookies/cookie_file.hpp"
#include "cookies/cookie_jar.hpp"
#include "cookies/set_cookie.hpp"

namespace {

using namespace fetchling::cookies;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr std::int64_t kNow = 1'800'000'000;

const CookieAddress kAddresses[] = {
    {"example.com", "/app/login", false},
    {"www.example.com", "/", true},
    {"127.0.0.1", "/a/b", false},
};

void CheckCookie(const Cookie& cookie) {
  Check(!cookie.name.empty() && cookie.name.size() + cookie.value.size() <= kMaxNameAndValueBytes);
  Check(!cookie.path.empty() && cookie.path.front() == '/');
  Check(!cookie.domain.empty() && cookie.domain.front() != '.');
  for (const std::string* part : {&cookie.name, &cookie.value, &cookie.domain, &cookie.path}) {
    for (const char c : *part) Check(c != '\r' && c != '\n' && c != '\t');
  }
  // Its own address receives it (a secure one over https only).
  const CookieAddress home{cookie.domain, cookie.path, true};
  CookieJar alone;
  alone.Put(cookie, kNow);
  Check(!alone.CookieHeader(home, kNow).empty() || cookie.expires.value_or(kNow + 1) <= kNow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CookieJar jar;
  std::size_t line = 0;
  for (std::size_t at = 0; at <= input.size(); ++line) {
    std::size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view setCookie = input.substr(at, end - at);
    ParseSetCookie(setCookie);
    ParseCookieDate(setCookie);
    jar.Receive(kAddresses[line % 3], setCookie, kNow);
    at = end + 1;
  }
  const std::vector<Cookie> kept = jar.All(kNow);
  Check(kept.size() <= kMaxCookies);
  for (const Cookie& cookie : kept) CheckCookie(cookie);
  for (const CookieAddress& address : kAddresses) {
    const std::string header = jar.CookieHeader(address, kNow);
    Check(header.find_first_of("\r\n") == std::string::npos);
  }
  // What is written reads back, cookie for cookie.
  auto reread = ReadCookieFile(WriteCookieFile(kept));
  const auto* cookies = std::get_if<std::vector<Cookie>>(&reread);
  Check(cookies != nullptr && cookies->size() == kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Cookie& a = kept[i];
    const Cookie& b = (*cookies)[i];
    Check(a.name == b.name && a.value == b.value && a.domain == b.domain &&
          a.hostOnly == b.hostOnly && a.path == b.path && a.secure == b.secure &&
          a.httpOnly == b.httpOnly && a.expires.value_or(0) == b.expires.value_or(0));
  }
  // The input as a cookie file.
  auto read = ReadCookieFile(input);
  if (const auto* error = std::get_if<CookieFileError>(&read)) {
    Check(error->line >= 1 && error->line <= line && !error->reason.empty());
  } else {
    for (const Cookie& cookie : std::get<std::vector<Cookie>>(read)) CheckCookie(cookie);
  }
  return 0;
}
