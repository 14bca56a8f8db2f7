// On Windows the system's proxy is WinHTTP's to find (its settings, and its list of hosts to
// reach directly): the library is told to use it and asks nothing of the object.
#include "query/proxy_setting.hpp"

namespace fetchling::query {

std::variant<ProxySetting, std::u16string> ProxyFor(const ProxySetting& setting, const web::uri&) {
  return setting;
}

}  // namespace fetchling::query
