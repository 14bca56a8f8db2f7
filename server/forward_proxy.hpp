// A forward HTTP proxy on 127.0.0.1 for tests and `fetchling serve --proxy`: it passes requests in
// absolute form ("GET http://127.0.0.1:P/path HTTP/1.1") on to their origin in origin form,
// without the Proxy-Authorization and Proxy-Connection headers, and tunnels CONNECT requests
// byte for byte, as a proxy does for https. It may require a user name and password (Basic),
// answering 407 without them. It reaches 127.0.0.1 and localhost only, so that no test leaves the
// machine; other hosts get 403.
//
// It records what it saw, so that tests can check what went where: each request with its
// headers, the status it answered, and for a tunnel the bytes the client sent through it.
//
// Threads: one accepts; each connection has its own (a tunnel two). Every member is thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fetchling::testing {

struct ProxiedRequest {
  std::string method;  // as sent: "GET", "CONNECT", ...
  std::string target;  // as sent: "http://127.0.0.1:P/path" or, for CONNECT, "host:port"
  // Names lower-cased; a header sent several times has its values joined with ", ".
  std::map<std::string, std::string> headers;
  int answer = 0;  // the status the proxy answered itself or passed on; 0 when none
  // CONNECT: the bytes the client sent through the tunnel (at most the first MiB).
  std::string tunnelled;
  // Ordinal of the connection it came on (1 for the first): equal ordinals mean the client kept
  // its connection to the proxy.
  std::size_t connection = 0;
};

class ForwardProxy {
 public:
  struct Credentials {
    std::string user;
    std::string password;
  };

  // Listens on 127.0.0.1:port (0: a port chosen by the system) and serves at once; with
  // `required`, only requests that carry those credentials pass. Throws std::system_error when
  // the port cannot be had.
  explicit ForwardProxy(std::optional<Credentials> required = std::nullopt, std::uint16_t port = 0);
  // Stops and waits for every connection's thread.
  ~ForwardProxy();
  ForwardProxy(const ForwardProxy&) = delete;
  ForwardProxy& operator=(const ForwardProxy&) = delete;

  std::uint16_t Port() const;
  // "http://127.0.0.1:<port>"
  std::string Url() const;

  // The requests read so far, in order; a tunnel's bytes as far as they have come.
  std::vector<ProxiedRequest> Seen() const;
  // Waits until at least `count` requests have been answered; false when `bound` passed first.
  bool WaitForSeen(std::size_t count, std::chrono::milliseconds bound) const;

  // Told of each request once it is answered (a tunnel: once it is up); runs on the connection's
  // thread.
  void OnAnswered(std::function<void(const ProxiedRequest&)> tell);

  // Stops accepting and closes every connection; returns at once.
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fetchling::testing
