// What the game reads when the proxy, not the server, ended a query. The texts name the proxy's
// address, never its user name or password.
#pragma once

#include <string>

#include "query/proxy_setting.hpp"

namespace fetchling::query {

inline constexpr char16_t kProxyAuthentication[] =
    u"The proxy refused the query: it asks for a user name and password (407 Proxy "
    u"Authentication Required), and none were given or they were refused.";

// Whether a query's answer came through a proxy that may have answered it itself.
bool ThroughProxy(const ProxySetting& proxy);

// The HTTP library's failure of a query through `proxy` in words that say the proxy failed; other
// failures as they are.
std::u16string ProxyFailureText(const ProxySetting& proxy, std::u16string libraryText);

}  // namespace fetchling::query
