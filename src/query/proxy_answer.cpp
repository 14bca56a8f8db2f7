#include "query/proxy_answer.hpp"

#include <string_view>

#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

// The asio client's words when a proxy answers a tunnel's CONNECT with anything but 200.
constexpr std::u16string_view kConnectRefused = u"Expected a 200 response from proxy, received: ";

// The texts of a proxy that cannot be reached; the asio client says "proxy" in its tunnel's only.
constexpr std::u16string_view kUnreachable[] = {
    u"Failed to connect to any resolved endpoint",
    u"Failed to connect to any resolved proxy endpoint"};
constexpr std::u16string_view kUnresolved[] = {u"Error resolving address",
                                               u"Error resolving proxy address"};

template <std::size_t N>
bool OneOf(const std::u16string& text, const std::u16string_view (&texts)[N]) {
  for (std::u16string_view known : texts) {
    if (text == known) return true;
  }
  return false;
}

}  // namespace

bool ThroughProxy(const ProxySetting& proxy) {
  return proxy.kind == ProxySetting::Kind::Named || proxy.kind == ProxySetting::Kind::System;
}

std::u16string ProxyFailureText(const ProxySetting& proxy, std::u16string libraryText) {
  if (proxy.kind != ProxySetting::Kind::Named) return libraryText;
  if (libraryText.rfind(kConnectRefused, 0) == 0) {
    const std::u16string status = libraryText.substr(kConnectRefused.size());
    if (status == u"407") return kProxyAuthentication;
    return (text::WideTextStream()
            << u"The proxy did not connect to the server: it answered " << status << u".")
        .str();
  }
  if (OneOf(libraryText, kUnreachable)) {
    return (text::WideTextStream() << u"Failed to connect to the proxy " << proxy.address << u".")
        .str();
  }
  if (OneOf(libraryText, kUnresolved)) {
    return (text::WideTextStream()
            << u"Error resolving the proxy's address " << proxy.address << u".")
        .str();
  }
  return libraryText;
}

}  // namespace fetchling::query
