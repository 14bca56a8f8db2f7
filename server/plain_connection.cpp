// Connections of the loopback server over plain TCP.
#include "server/connection.hpp"
#include "server/stream_connection.hpp"

namespace fetchling::testing {
namespace stream_connection {

// The steps a connection needs from its stream, for a bare TCP socket: the stream is its own
// socket and there is no TLS session.
template <>
struct StreamSteps<tcp::socket> {
  static tcp::socket& Socket(tcp::socket& stream) { return stream; }

  template <class Done>
  static void Handshake(tcp::socket&, Done done) {
    // Reports success at once, so done runs before Handshake returns.
    done(error_code());
  }

  static bool ResumedTls(tcp::socket&) { return false; }

  template <class Closed>
  static bool EndOurSide(tcp::socket& stream, Closed) {
    error_code ignored;
    // Ends only the sending direction; the client's bytes can still be read. An error is ignored,
    // as the client may already be gone. All is done within the call, so the callback is not used.
    stream.shutdown(tcp::socket::shutdown_send, ignored);
    return true;
  }
};

}  // namespace stream_connection

namespace {

class Plain final : public ConnectionStarter {
 public:
  void Start(boost::asio::ip::tcp::socket socket, ServerState& state) override {
    stream_connection::StartConnection<boost::asio::ip::tcp::socket>(std::move(socket), state);
  }
};

}  // namespace

std::unique_ptr<ConnectionStarter> PlainConnections() {
  return std::make_unique<Plain>();
}

}  // namespace fetchling::testing
