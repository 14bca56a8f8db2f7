#include "query/proxy_setting.hpp"

#include <optional>
#include <tuple>

#include "query/library_text.hpp"
#include "text/ascii_case.hpp"
#include "text/url_encoding.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

constexpr std::u16string_view kScheme = u"http://";

// A refusal for `reason`; the address is shown unless it may hold a password (`shown` empty).
std::u16string Invalid(std::u16string_view origin, std::u16string_view shown,
                       std::u16string_view reason) {
  text::WideTextStream refusal;
  refusal << origin;
  if (!shown.empty()) refusal << u" \"" << shown << u"\"";
  refusal << u" is not valid: " << reason;
  return refusal.str();
}

bool IsHostCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'-' || c == u'.' || c == u'_';
}

std::optional<int> ReadPort(std::u16string_view digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int port = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    port = port * 10 + (c - u'0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

// "host:port" after the scheme, with an optional "/" after it; the credentials before an '@'
// go to `userInfo` when it is given, and are refused otherwise.
std::variant<ProxySetting, std::u16string> ReadAuthority(std::u16string_view address,
                                                         std::u16string_view origin,
                                                         std::u16string* userInfo) {
  // The system's addresses may hold a password.
  const std::u16string_view shown = userInfo == nullptr ? address : std::u16string_view();
  std::u16string_view rest = address;
  if (text::StartsWithIgnoringAsciiCase(rest, kScheme)) {
    rest.remove_prefix(kScheme.size());
  } else if (userInfo == nullptr || rest.find(u"://") != std::u16string_view::npos) {
    // Only the system's addresses may leave the scheme out, as its other programs take them.
    return Invalid(origin, shown,
                   u"it must be http://host:port (as in http://proxy.example:3128).");
  }
  if (!rest.empty() && rest.back() == u'/') rest.remove_suffix(1);
  if (const std::size_t at = rest.rfind(u'@'); at != std::u16string_view::npos) {
    // Not echoed: the address holds a password.
    if (userInfo == nullptr)
      return std::u16string(
          u"The proxy address must not hold a user name or password: give them as the action's "
          u"own parameters.");
    *userInfo = std::u16string(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  if (rest.find_first_of(u"/?#") != std::u16string_view::npos)
    return Invalid(origin, shown, u"nothing may follow the port.");
  const std::size_t colon = rest.rfind(u':');
  const std::u16string_view host = rest.substr(0, colon);
  if (host.empty()) return Invalid(origin, shown, u"it names no host.");
  for (char16_t c : host) {
    if (!IsHostCharacter(c))
      return Invalid(origin, shown,
                     u"the host must be a name or an IPv4 address (letters, digits, '-', '.').");
  }
  const std::optional<int> port =
      colon == std::u16string_view::npos ? std::nullopt : ReadPort(rest.substr(colon + 1));
  if (!port) return Invalid(origin, shown, u"it must name its port, a number from 1 to 65535.");
  ProxySetting setting;
  setting.kind = ProxySetting::Kind::Named;
  setting.address =
      (text::WideTextStream() << kScheme << text::LowerAscii(host) << u":" << *port).str();
  return setting;
}

}  // namespace

void ProxySetting::ApplyTo(web::http::client::http_client_config& config) const {
  web::web_proxy proxy;
  switch (kind) {
    case Kind::Default:
      return;
    case Kind::Direct:
      proxy = web::web_proxy(web::web_proxy::disabled);
      break;
    case Kind::System:
      proxy = web::web_proxy(web::web_proxy::use_default);
      break;
    case Kind::Named:
      proxy = web::web_proxy(web::uri(ToLibrary(address)));
      break;
  }
  if (!user.empty()) proxy.set_credentials(web::credentials(ToLibrary(user), ToLibrary(password)));
  config.set_proxy(proxy);
}

bool operator<(const ProxySetting& left, const ProxySetting& right) {
  return std::tie(left.kind, left.address, left.user, left.password) <
         std::tie(right.kind, right.address, right.user, right.password);
}

std::variant<ProxySetting, std::u16string> ReadProxySetting(std::u16string_view address,
                                                            std::u16string_view user,
                                                            std::u16string_view password) {
  ProxySetting setting;
  if (address.empty()) {
    if (!user.empty() || !password.empty())
      return std::u16string(u"A proxy user name and password need a proxy address.");
    setting.kind = ProxySetting::Kind::Direct;
    return setting;
  }
  if (text::EqualsIgnoringAsciiCase(address, std::u16string_view(u"system"))) {
    setting.kind = ProxySetting::Kind::System;
  } else {
    auto named = ReadAuthority(address, u"The proxy address", nullptr);
    if (std::holds_alternative<std::u16string>(named)) return named;
    setting = std::get<ProxySetting>(std::move(named));
  }
  // Basic authentication joins the two with ':', so a name cannot hold one.
  if (user.find(u':') != std::u16string_view::npos)
    return std::u16string(u"The proxy user name cannot contain ':'.");
  if (user.empty() && !password.empty())
    return std::u16string(u"A proxy password needs a proxy user name.");
  setting.user = user;
  setting.password = password;
  return setting;
}

std::variant<ProxySetting, std::u16string> ReadSystemProxyAddress(std::u16string_view address,
                                                                  std::u16string_view origin) {
  std::u16string userInfo;
  auto read = ReadAuthority(address, origin, &userInfo);
  if (std::holds_alternative<std::u16string>(read) || userInfo.empty()) return read;
  ProxySetting setting = std::get<ProxySetting>(std::move(read));
  const std::size_t colon = userInfo.find(u':');
  const std::optional<std::u16string> user = text::UrlDecode(userInfo.substr(0, colon));
  const std::optional<std::u16string> password = colon == std::u16string::npos
                                                     ? std::u16string()
                                                     : text::UrlDecode(userInfo.substr(colon + 1));
  if (!user || !password)
    return (text::WideTextStream() << origin
                                   << u" holds a user name or password that is not "
                                      u"percent-encoded correctly.")
        .str();
  setting.user = *user;
  setting.password = *password;
  return setting;
}

}  // namespace fetchling::query
