// One accepted connection of the loopback server: reads requests, sends the routes' replies as
// they ask (trickle, hold, stall, reset, lie), keeps alive. Internal to the loopback server.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "server/server_state.hpp"

namespace fetchling::testing {

// Registers the connection with `state` and starts serving it on the socket's executor (a
// strand). `tls`: the server's TLS context, or null for plain HTTP. When the server is stopping,
// the socket is closed instead.
void StartConnection(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context* tls,
                     ServerState& state);

}  // namespace fetchling::testing
