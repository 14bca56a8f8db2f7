// Connections of the loopback server over TLS (OpenSSL), with the test certificates.
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>

#include "server/connection.hpp"
#include "server/stream_connection.hpp"

namespace fetchling::testing {
namespace stream_connection {

using TlsStream = net::ssl::stream<tcp::socket>;

template <>
struct StreamSteps<TlsStream> {
  // The TCP socket under the TLS layer: options set on it, and its close, bypass TLS and send no
  // close_notify.
  static tcp::socket& Socket(TlsStream& stream) { return stream.next_layer(); }

  template <class Done>
  static void Handshake(TlsStream& stream, Done done) {
    stream.async_handshake(net::ssl::stream_base::server, std::move(done));
  }

  static bool ResumedTls(TlsStream& stream) {
    // Meaningful only once the handshake is done; Connection asks when a whole request has
    // arrived.
    return SSL_session_reused(stream.native_handle()) == 1;
  }

  // A close_notify each way; the connection closes once they are exchanged.
  template <class Closed>
  static bool EndOurSide(TlsStream& stream, Closed closed) {
    // Completes with or without an error, and `closed` runs either way. If the client never
    // answers, Connection's grace timer closes the socket first, which ends this operation.
    stream.async_shutdown(std::move(closed));
    // False keeps the caller from starting a watch read, which would compete with the shutdown's
    // own read for the client's close_notify.
    return false;
  }
};

}  // namespace stream_connection

namespace {

namespace ssl = boost::asio::ssl;

class Tls final : public ConnectionStarter {
 public:
  Tls(const ServerCertificate& certificate, bool sessionTickets)
      : context_(ssl::context::tls_server) {
    context_.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                         ssl::context::no_sslv3);
    // These overloads throw on failure, so an unreadable file shows when the starter is made, not
    // at the first handshake.
    context_.use_certificate_chain_file(certificate.certificateFile);
    context_.use_private_key_file(certificate.privateKeyFile, ssl::context::pem);
    if (!sessionTickets) {
      // No TLS 1.3 tickets, no TLS 1.2 ones, and no session IDs to resume by.
      SSL_CTX* native = context_.native_handle();
      // SSL_OP_NO_TICKET alone would still let TLS 1.3 issue stateful tickets, hence the count of
      // zero too.
      SSL_CTX_set_num_tickets(native, 0);
      SSL_CTX_set_options(native, SSL_OP_NO_TICKET);
      SSL_CTX_set_session_cache_mode(native, SSL_SESS_CACHE_OFF);
    }
  }

  void Start(boost::asio::ip::tcp::socket socket, ServerState& state) override {
    stream_connection::StartConnection<stream_connection::TlsStream>(std::move(socket), state,
                                                                     context_);
  }

 private:
  // Shared by the connections started here, so a session begun on one can be resumed on a later
  // one.
  ssl::context context_;
};

}  // namespace

std::unique_ptr<ConnectionStarter> TlsConnections(const std::optional<ServerCertificate>& given,
                                                  bool sessionTickets) {
  // The test certificates are made only when none is given, since the other branch is not
  // evaluated.
  return std::make_unique<Tls>(given ? *given
                                     : ServerCertificate{TestCertificates().certificateFile,
                                                         TestCertificates().privateKeyFile},
                               sessionTickets);
}

}  // namespace fetchling::testing
