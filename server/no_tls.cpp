// The loopback server on a build without OpenSSL (the Windows build): plain HTTP only. Whatever
// needs TLS says so.
#include <stdexcept>

#include "server/connection.hpp"

namespace fetchling::testing {
namespace {

[[noreturn]] void NoTls(const char* what) {
  throw std::runtime_error(std::string("loopback server: this build has no TLS (it was built "
                                       "without OpenSSL), so it cannot ") +
                           what);
}

}  // namespace

std::unique_ptr<ConnectionStarter> TlsConnections(const std::optional<ServerCertificate>&, bool) {
  NoTls("serve HTTPS");
}

const TestCertificateFiles& TestCertificates() {
  NoTls("make test certificates");
}

const std::string& TestCaFile() {
  NoTls("make test certificates");
}

}  // namespace fetchling::testing
