// How the loopback server starts serving an accepted connection: over plain TCP, or over TLS
// where the build has OpenSSL. Internal to the loopback server.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <optional>

#include "server/server_state.hpp"
#include "server/tls_test_certificates.hpp"

namespace fetchling::testing {

class ConnectionStarter {
 public:
  virtual ~ConnectionStarter() = default;
  // Registers the connection with `state` and starts serving it on the socket's executor (a
  // strand). When the server is stopping, the socket is closed instead.
  virtual void Start(boost::asio::ip::tcp::socket socket, ServerState& state) = 0;
};

std::unique_ptr<ConnectionStarter> PlainConnections();
// Presents `given`, or else the test certificates (made on first use), and gives session tickets
// when `sessionTickets`. Throws std::runtime_error on a build without TLS.
std::unique_ptr<ConnectionStarter> TlsConnections(const std::optional<ServerCertificate>& given,
                                                  bool sessionTickets);

}  // namespace fetchling::testing
