// Which addresses a cookie belongs to: the matching of domains and paths, and the default path
// of a cookie set without one.
#pragma once

#include <string>
#include <string_view>

namespace fetchling::cookies {

// Where a cookie comes from or would go: lower-case host, the address's path ("/" when empty).
struct CookieAddress {
  std::string host;
  std::string path = "/";
  bool https = false;
};

// An IPv4 or IPv6 address rather than a name: no Domain attribute widens a cookie beyond it.
bool IsIpAddress(std::string_view host);
// `host` is `domain` or one of its subdomains (never so for an IP address).
bool DomainMatches(std::string_view host, std::string_view domain);
// `requestPath` is `cookiePath` or lies under it.
bool PathMatches(std::string_view requestPath, std::string_view cookiePath);
// The path a cookie set without one takes: the address's folder.
std::string DefaultPath(std::string_view requestPath);

}  // namespace fetchling::cookies
