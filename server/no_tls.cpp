// The loopback server on a build without OpenSSL (the Windows build): plain HTTP only.
#include <stdexcept>

#include "server/connection.hpp"

namespace fetchling::testing {

std::unique_ptr<ConnectionStarter> TlsConnections(const std::optional<ServerCertificate>&) {
  throw std::runtime_error(
      "loopback server: this build has no TLS (it was built without OpenSSL), so it cannot "
      "serve HTTPS");
}

}  // namespace fetchling::testing
