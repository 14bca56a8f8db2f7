/*
 * Accepts connections on the loopback address and hands each to a ConnectionStarter together with
 * the ServerState that holds the routes. The public methods forward to Impl, which owns the
 * io_context, the acceptor and the threads that run them. A completed accept starts its connection
 * and arms the next accept, a chain that goes on until Stop closes the acceptor. Shutting down has
 * a fixed order: Stop takes the work away, the threads leave Run, and Wait joins them.
 */
#include "server/loopback_server.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <thread>

#include "server/connection.hpp"
#include "server/multipart_summary.hpp"
#include "server/server_state.hpp"

namespace fetchling::testing {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr int kThreads = 2;

// True only when the whole text is a decimal number that fits 64 bits. from_chars takes no leading
// space or plus sign and reports overflow: "12x" leaves ptr short of end, and 18446744073709551616
// sets an error code.
bool ParseNumber(const std::string& text, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

Reply Echo(const ReceivedRequest& request) {
  Reply reply;
  reply.body = FormatEcho(request);
  return reply;
}

Reply Bytes(const ReceivedRequest& request) {
  Reply reply;
  const auto size = request.QueryValue("n");
  const auto seed = request.QueryValue("seed");
  Reply::Generated generated;
  // A seed that is given but malformed is refused, not replaced by 0: n=5&seed=x gets 400, while
  // n=5 alone runs with seed 0.
  if (!size || !ParseNumber(*size, generated.size) ||
      (seed && !ParseNumber(*seed, generated.seed))) {
    reply.status = 400;
    reply.body = "/bytes wants n=<size>, and maybe seed=<number>\n";
    return reply;
  }
  reply.contentType = "application/octet-stream";
  reply.generated = generated;
  return reply;
}

}  // namespace

Responder Always(Reply reply) {
  return [reply = std::move(reply)](const ReceivedRequest&) { return reply; };
}

class LoopbackServer::Impl {
 public:
  Impl(Scheme scheme, std::uint16_t port, const std::optional<ServerCertificate>& certificate,
       SessionTickets tickets)
      : scheme_(scheme),
        starter_(scheme == Scheme::Https
                     ? TlsConnections(certificate, tickets == SessionTickets::Given)
                     : PlainConnections()),
        acceptorStrand_(net::make_strand(io_)),
        acceptor_(acceptorStrand_) {
    const tcp::endpoint endpoint(net::ip::address_v4::loopback(), port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(net::socket_base::max_listen_connections);
    // Read back from the socket, since for port 0 the system picks the number.
    port_ = acceptor_.local_endpoint().port();
    state_.Route("/echo", Echo);
    state_.Route("/bytes", Bytes);
    state_.RouteStreaming("/form", MultipartSummary);
    // No thread runs yet, so the routes, port_ and this first accept need no strand or lock.
    Accept();
    for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { Run(); });
  }

  ~Impl() {
    Stop();
    Wait();
  }

  Scheme scheme() const { return scheme_; }
  std::uint16_t port() const { return port_; }
  ServerState& state() { return state_; }

  void Stop() {
    std::vector<std::shared_ptr<ConnectionHandle>> open;
    if (!state_.BeginStop(open)) return;
    // Posted because an acceptor is not thread-safe and Stop may run on another thread. Closing it
    // cancels the pending accept, whose handler then finds it closed and arms no other.
    net::post(acceptorStrand_, [this] {
      boost::system::error_code ignored;
      acceptor_.close(ignored);
    });
    for (const auto& connection : open) connection->Shutdown();
  }

  // The I/O threads end when no work is left: after Stop, once every connection has closed.
  void Wait() {
    // Joining a thread twice throws, and both a caller and the destructor come here. call_once
    // lets the first one join and holds concurrent callers until it is done.
    std::call_once(joined_, [this] {
      for (std::thread& thread : threads_) thread.join();
    });
  }

 private:
  void Accept() {
    // Each accepted socket gets a strand of its own. The handler itself runs on the acceptor's
    // strand, where Stop also closes the acceptor, so is_open cannot race with the close.
    acceptor_.async_accept(net::make_strand(io_),
                           [this](const boost::system::error_code& error, tcp::socket socket) {
                             if (!acceptor_.is_open()) return;  // stopped
                             if (!error) starter_->Start(std::move(socket), state_);
                             Accept();
                           });
  }

  void Run() {
    // An exception thrown by a handler comes out of run() with other work still queued. Calling
    // run() again carries on with it; letting the exception leave the thread would end the
    // process.
    for (;;) {
      try {
        io_.run();
        return;
      } catch (const std::exception& error) {
        std::fprintf(stderr, "loopback server: %s\n", error.what());
      }
    }
  }

  const Scheme scheme_;
  std::uint16_t port_ = 0;
  ServerState state_;
  // Declared after state_ so that it is destroyed first, along with any handler still queued. The
  // strand and the acceptor are built from it and so have to follow it.
  net::io_context io_{kThreads};
  const std::unique_ptr<ConnectionStarter> starter_;
  net::strand<net::io_context::executor_type> acceptorStrand_;
  tcp::acceptor acceptor_;
  std::vector<std::thread> threads_;
  std::once_flag joined_;
};

LoopbackServer::LoopbackServer(Scheme scheme, std::uint16_t port,
                               const std::optional<ServerCertificate>& certificate,
                               SessionTickets tickets)
    : impl_(std::make_unique<Impl>(scheme, port, certificate, tickets)) {}

LoopbackServer::~LoopbackServer() = default;

std::uint16_t LoopbackServer::Port() const {
  return impl_->port();
}

std::string LoopbackServer::Url(const std::string& path) const {
  return std::string(impl_->scheme() == Scheme::Https ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(impl_->port()) + path;
}

void LoopbackServer::Route(const std::string& path, Responder answer) {
  impl_->state().Route(path, std::move(answer));
}

void LoopbackServer::RouteStreaming(const std::string& path, SinkMaker makeSink) {
  impl_->state().RouteStreaming(path, std::move(makeSink));
}

void LoopbackServer::OnUnrouted(std::function<void(const ReceivedRequest&)> tell) {
  impl_->state().OnUnrouted(std::move(tell));
}

std::vector<ReceivedRequest> LoopbackServer::Received() const {
  return impl_->state().Received();
}

bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds bound) const {
  return impl_->state().WaitForRequests(count, bound);
}

std::size_t LoopbackServer::OpenConnections() const {
  return impl_->state().OpenConnections();
}

std::size_t LoopbackServer::AcceptedConnections() const {
  return impl_->state().AcceptedConnections();
}

bool LoopbackServer::WaitForOpenConnections(std::size_t atMost,
                                            std::chrono::milliseconds bound) const {
  return impl_->state().WaitForOpenConnections(atMost, bound);
}

void LoopbackServer::Stop() {
  impl_->Stop();
}

void LoopbackServer::Wait() {
  impl_->Wait();
}

}  // namespace fetchling::testing
