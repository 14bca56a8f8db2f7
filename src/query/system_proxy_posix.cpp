// Elsewhere the system's proxy is what its other programs read from the environment, as curl and
// most tools do: https_proxy (or HTTPS_PROXY) for https, http_proxy for http (only in lower case:
// a web server's CGI puts a request's "Proxy:" header in HTTP_PROXY), and no_proxy (or NO_PROXY),
// a list of hosts and domains reached directly, "*" for all.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "query/library_text.hpp"
#include "query/proxy_setting.hpp"
#include "text/ascii_case.hpp"
#include "text/utf.hpp"

namespace fetchling::query {
namespace {

struct Variable {
  const char* name;
  std::string value;
};

// The first of `names` that is set and not empty.
Variable FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return {name, value};
  }
  return {nullptr, {}};
}

// Whether no_proxy names `host`: the host itself, or a domain it is in (a leading '.' or not);
// a ":port" after an entry is left aside.
bool Bypassed(std::string_view list, const std::string& host) {
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    std::string entry = text::LowerAscii(list.substr(start, end - start));
    entry.erase(0, entry.find_first_not_of(" \t"));
    entry.erase(entry.find_last_not_of(" \t") + 1);
    if (const std::size_t colon = entry.find(':'); colon != std::string::npos) entry.resize(colon);
    if (!entry.empty() && entry.front() == '.') entry.erase(0, 1);
    if (entry == "*") return true;
    if (!entry.empty() &&
        (host == entry || (host.size() > entry.size() &&
                           host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
                           host[host.size() - entry.size() - 1] == '.'))) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

std::variant<ProxySetting, std::u16string> ProxyFor(const ProxySetting& setting,
                                                    const web::uri& target) {
  if (setting.kind != ProxySetting::Kind::System) return setting;
  ProxySetting direct;
  direct.kind = ProxySetting::Kind::Direct;
  const Variable proxy = target.scheme() == "https" ? FirstSet({"https_proxy", "HTTPS_PROXY"})
                                                    : FirstSet({"http_proxy"});
  if (proxy.name == nullptr) return direct;
  const Variable bypass = FirstSet({"no_proxy", "NO_PROXY"});
  if (Bypassed(bypass.value, text::LowerAscii(target.host()))) return direct;
  const std::u16string origin = u"The system's proxy (" + text::Utf8ToUtf16(proxy.name) + u")";
  auto read = ReadSystemProxyAddress(FromLibrary(proxy.value), origin);
  // The game's own credentials go before those of the variable.
  if (auto* named = std::get_if<ProxySetting>(&read); named && !setting.user.empty()) {
    named->user = setting.user;
    named->password = setting.password;
  }
  return read;
}

}  // namespace fetchling::query
