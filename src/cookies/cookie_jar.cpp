#include "cookies/cookie_jar.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "cookies/set_cookie.hpp"

namespace fetchling::cookies {
namespace {

bool Expired(const Cookie& cookie, std::int64_t now) {
  return cookie.expires && *cookie.expires <= now;
}

bool SameCookie(const Cookie& a, const Cookie& b) {
  return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// A Domain attribute names one label (such as "com") only when it is the host itself: without
// the list of public suffixes, that keeps a server from setting cookies for every site under one.
bool MayWidenTo(std::string_view domain) {
  return domain.find('.') != std::string_view::npos;
}

// The cookie a Set-Cookie line asks `from` to keep, by the rules of its attributes; none when
// `from` may not set it.
std::optional<Cookie> CookieFrom(const CookieAddress& from, SetCookie set, std::int64_t now) {
  Cookie cookie;
  cookie.name = std::move(set.name);
  cookie.value = std::move(set.value);
  cookie.secure = set.secure;
  cookie.httpOnly = set.httpOnly;
  if (set.maxAge) {
    cookie.expires = *set.maxAge <= 0
                         ? std::numeric_limits<std::int64_t>::min()
                         : (*set.maxAge > kLatestExpiry - now ? kLatestExpiry : now + *set.maxAge);
  } else if (set.expires) {
    cookie.expires = std::min(*set.expires, kLatestExpiry);
  }
  if (set.domain && *set.domain != from.host) {
    if (IsIpAddress(from.host) || !MayWidenTo(*set.domain) ||
        !DomainMatches(from.host, *set.domain)) {
      return std::nullopt;
    }
    cookie.domain = *set.domain;
    cookie.hostOnly = false;
  } else {
    cookie.domain = from.host;
    cookie.hostOnly = !set.domain || IsIpAddress(from.host);
  }
  cookie.path = set.path ? *set.path : DefaultPath(from.path);
  // Only a secure origin sets a secure cookie; the name prefixes promise what they say.
  if (cookie.secure && !from.https) return std::nullopt;
  if (StartsWith(cookie.name, "__Secure-") && !cookie.secure) return std::nullopt;
  if (StartsWith(cookie.name, "__Host-") &&
      (!cookie.secure || !cookie.hostOnly || cookie.path != "/")) {
    return std::nullopt;
  }
  return cookie;
}

}  // namespace

void CookieJar::Receive(const CookieAddress& from, std::string_view setCookieLine,
                        std::int64_t now) {
  std::optional<SetCookie> set = ParseSetCookie(setCookieLine);
  if (!set) return;
  std::optional<Cookie> cookie = CookieFrom(from, std::move(*set), now);
  if (!cookie) return;
  const std::lock_guard<std::mutex> held(lock);
  Store(std::move(*cookie), now);
}

void CookieJar::Put(Cookie cookie, std::int64_t now) {
  const std::lock_guard<std::mutex> held(lock);
  Store(std::move(cookie), now);
}

void CookieJar::Store(Cookie cookie, std::int64_t now) {
  DropExpired(now);
  const auto same = std::find_if(kept.begin(), kept.end(), [&](const Kept& other) {
    return SameCookie(other.cookie, cookie);
  });
  if (Expired(cookie, now)) {
    if (same != kept.end()) kept.erase(same);
    return;
  }
  if (same != kept.end()) {
    same->cookie = std::move(cookie);  // keeps its place in the order
    return;
  }
  const std::string domain = cookie.domain;
  kept.push_back({std::move(cookie), nextOrder++});
  Bound(domain);
}

void CookieJar::DropExpired(std::int64_t now) {
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [now](const Kept& one) { return Expired(one.cookie, now); }),
             kept.end());
}

void CookieJar::Bound(const std::string& domain) {
  // `kept` is in the order of creation: the first of a domain is its oldest.
  const auto ofDomain = [&](const Kept& one) { return one.cookie.domain == domain; };
  if (static_cast<std::size_t>(std::count_if(kept.begin(), kept.end(), ofDomain)) >
      kMaxCookiesPerDomain) {
    kept.erase(std::find_if(kept.begin(), kept.end(), ofDomain));
  }
  if (kept.size() > kMaxCookies) kept.erase(kept.begin());
}

std::vector<const CookieJar::Kept*> CookieJar::Matching(const CookieAddress& to, std::int64_t now) {
  DropExpired(now);
  std::vector<const Kept*> matching;
  for (const Kept& one : kept) {
    const Cookie& cookie = one.cookie;
    const bool domainMatches =
        cookie.hostOnly ? to.host == cookie.domain : DomainMatches(to.host, cookie.domain);
    if (domainMatches && PathMatches(to.path, cookie.path) && (!cookie.secure || to.https)) {
      matching.push_back(&one);
    }
  }
  std::stable_sort(matching.begin(), matching.end(), [](const Kept* a, const Kept* b) {
    return a->cookie.path.size() > b->cookie.path.size();
  });
  return matching;
}

std::string CookieJar::CookieHeader(const CookieAddress& to, std::int64_t now) {
  const std::lock_guard<std::mutex> held(lock);
  std::string header;
  for (const Kept* one : Matching(to, now)) {
    if (!header.empty()) header += "; ";
    header += one->cookie.name + "=" + one->cookie.value;
  }
  return header;
}

std::optional<std::string> CookieJar::Value(const CookieAddress& to, std::string_view name,
                                            std::int64_t now) {
  const std::lock_guard<std::mutex> held(lock);
  for (const Kept* one : Matching(to, now)) {
    if (one->cookie.name == name) return one->cookie.value;
  }
  return std::nullopt;
}

std::vector<Cookie> CookieJar::All(std::int64_t now) {
  const std::lock_guard<std::mutex> held(lock);
  DropExpired(now);
  std::vector<Cookie> all;
  all.reserve(kept.size());
  for (const Kept& one : kept) all.push_back(one.cookie);
  return all;
}

void CookieJar::Clear() {
  const std::lock_guard<std::mutex> held(lock);
  kept.clear();
}

}  // namespace fetchling::cookies
