/*
 * Accepts waiting connections in a loop and keeps their sockets, so they stay open as long as the
 * server lives.
 */
#include "query/silent_server.hpp"

namespace fetchling_test {

SilentServer::SilentServer() : acceptor_(io_, {boost::asio::ip::address_v4::loopback(), 0}) {
  // Without this, the accept that finds no connection waiting would block `Accepted` for good.
  acceptor_.non_blocking(true);
}

std::string SilentServer::Url() const {
  return "https://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/";
}

std::size_t SilentServer::Accepted() {
  for (;;) {
    boost::asio::ip::tcp::socket socket(io_);
    boost::system::error_code error;
    acceptor_.accept(socket, error);
    if (error) return taken_.size();  // none waiting
    taken_.push_back(std::move(socket));
  }
}

std::size_t SilentServer::BytesFrom(std::size_t which) {
  // Throws for an index not yet taken: call `Accepted` first.
  return taken_.at(which).available();
}

}  // namespace fetchling_test
