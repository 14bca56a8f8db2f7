// A server on 127.0.0.1 that takes connections and never says a word: a TLS handshake with it
// never ends. It takes them when asked, on the caller's thread, and reads nothing.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <string>
#include <vector>

namespace fetchling_test {

class SilentServer {
 public:
  SilentServer();

  // "https://127.0.0.1:<port>/".
  std::string Url() const;
  // Takes the connections that have come; how many it has taken in all.
  std::size_t Accepted();
  // The bytes that connection `which` (0: the first taken) has sent.
  std::size_t BytesFrom(std::size_t which);

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::vector<boost::asio::ip::tcp::socket> taken_;
};

}  // namespace fetchling_test
