// The proxy that the object's queries go through, as the game set it for the queries run after
// it. Its user name and password go only to the proxy (Proxy-Authorization: Basic), never to the
// sites queried, and no text the game reads shows them back.
#pragma once

#include <cpprest/http_client.h>

#include <string>
#include <string_view>
#include <variant>

namespace fetchling::query {

struct ProxySetting {
  enum class Kind {
    // Never set: queries go as they always went, by the HTTP library's own choice (on Windows
    // the system's proxy, elsewhere direct).
    Default,
    Direct,
    // The system's proxy: on Windows WinHTTP's, elsewhere the usual environment variables.
    System,
    Named,
  };
  Kind kind = Kind::Default;
  // For Named: "http://host:port", the host in lower case.
  std::u16string address;
  // Empty when the proxy asks for none.
  std::u16string user;
  std::u16string password;

  // The proxy and its credentials on a client's settings.
  void ApplyTo(web::http::client::http_client_config& config) const;
};

// Clients are shared only by queries with the same proxy and credentials.
bool operator<(const ProxySetting& left, const ProxySetting& right);

// What the game asks for: "" for direct, "system" (in any case), or "http://host:port". The
// reason of a refusal never holds the password, nor an address that holds credentials.
std::variant<ProxySetting, std::u16string> ReadProxySetting(std::u16string_view address,
                                                            std::u16string_view user,
                                                            std::u16string_view password);

// A proxy address as the system gives it ("host:port" or "http://user:password@host:port"):
// the credentials in it are taken, percent-decoded. `origin` names where it came from in a
// refusal.
std::variant<ProxySetting, std::u16string> ReadSystemProxyAddress(std::u16string_view address,
                                                                  std::u16string_view origin);

// What a query for `target` goes through: a System setting looked up where the system leaves it
// to the program, the others as they are. A refusal when the system's setting is not valid.
std::variant<ProxySetting, std::u16string> ProxyFor(const ProxySetting& setting,
                                                    const web::uri& target);

}  // namespace fetchling::query
