/*
 * Each accepted connection gets its own thread, which reads a request, records it, and either
 * refuses it, passes it to the origin over a fresh blocking connection, or becomes a tunnel with a
 * second thread for the way back. An io_context run by one more thread does nothing but accept.
 * One mutex guards the records, the counters, the list of open sockets and the list of threads; it
 * is not held during a read, a write or the callback. Stopping sets a flag under that mutex and
 * shuts the registered sockets, which wakes the blocked threads so that the destructor can join
 * them.
 */
#include "server/forward_proxy.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "server/lower_case.hpp"

namespace fetchling::testing {
namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

// The most a tunnel's record keeps, and the most a body may hold on its way through.
constexpr std::size_t kTunnelRecord = 1024 * 1024;
// Bodies are held whole in memory. A request over the limit fails its read and ends the connection
// unrecorded; a response over it turns into a 502.
constexpr std::uint64_t kBodyLimit = 256 * 1024 * 1024;

// Takes three bytes at a time as one 24-bit block and writes it as four 6-bit digits. A short last
// group is filled up with zero bits, and n bytes yield n + 1 digits, the rest '='. For "ab", n is
// 2, so three digits and one '=' come out: "YWI=". Empty input gives an empty string.
std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t block = 0;
    for (std::size_t j = 0; j < 3; ++j)
      block = (block << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    for (std::size_t j = 0; j < 4; ++j) out += j <= n ? kDigits[(block >> (18 - 6 * j)) & 63] : '=';
  }
  return out;
}

struct HostPort {
  std::string host;
  std::string port;
};

// "host:port" of a CONNECT, or the authority of "http://host:port/path" (its path to `path`);
// only loopback hosts.
std::optional<HostPort> Destination(std::string target, bool tunnel, std::string* path) {
  if (!tunnel) {
    constexpr std::string_view kHttp = "http://";
    if (Lower(target.substr(0, kHttp.size())) != kHttp) return std::nullopt;
    target.erase(0, kHttp.size());
    const std::size_t slash = target.find('/');
    *path = slash == std::string::npos ? "/" : target.substr(slash);
    target.resize(std::min(slash, target.size()));
  }
  const std::size_t colon = target.rfind(':');
  HostPort destination{Lower(target.substr(0, colon)),
                       colon == std::string::npos ? "80" : target.substr(colon + 1)};
  if (destination.host != "127.0.0.1" && destination.host != "localhost") return std::nullopt;
  return destination;
}

}  // namespace

class ForwardProxy::Impl {
 public:
  Impl(std::optional<Credentials> required, std::uint16_t port)
      : authorization_(required ? std::optional<std::string>(
                                      "Basic " + Base64(required->user + ":" + required->password))
                                : std::nullopt) {
    const tcp::endpoint endpoint(net::ip::address_v4::loopback(), port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    // Read back from the socket, since with port 0 the system picks the number at the bind.
    port_ = acceptor_.local_endpoint().port();
    // The first accept is queued before the thread starts; with nothing to wait for, io_.run()
    // would return at once. Whatever throws above does so before there is a thread to join.
    Accept();
    acceptorThread_ = std::thread([this] { io_.run(); });
  }

  ~Impl() {
    Stop();
    // The acceptor thread goes first: once it has ended, nothing can add to threads_ any more.
    acceptorThread_.join();
    // No thread starts after the stop; each ends once its sockets are shut.
    std::list<std::thread> threads;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      threads.swap(threads_);
    }
    // Joined without the mutex, because each connection thread takes it on its way out to remove
    // its sockets from open_.
    for (std::thread& thread : threads) thread.join();
  }

  std::uint16_t port() const { return port_; }

  std::vector<ProxiedRequest> Seen() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return seen_;
  }

  bool WaitForSeen(std::size_t count, std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts answers, not requests read. With several connections at work the answers may come out
    // of order, so an earlier entry of seen_ can still have answer 0 when this returns true.
    return changed_.wait_for(lock, bound, [&] { return answered_ >= count; });
  }

  // Replaces the previous callback; requests answered before the call are not reported. The
  // callback must not destroy the proxy, as the destructor would then join the very thread it runs
  // on.
  void OnAnswered(std::function<void(const ProxiedRequest&)> tell) {
    std::lock_guard<std::mutex> guard(mutex_);
    tell_ = std::move(tell);
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (stopping_) return;
      stopping_ = true;
      // Wakes every thread blocked on one of them.
      for (tcp::socket* socket : open_) {
        boost::system::error_code ignored;
        // Shut down rather than closed: the thread that owns the socket may be blocked on it and
        // still needs a valid handle until it lets go itself.
        socket->shutdown(tcp::socket::shutdown_both, ignored);
#ifdef _WIN32
        // Wine's shutdown does not end a receive blocked on the socket, so a client that keeps
        // its connection (Wine's WinHTTP does, for 30 s after its session has gone) would hold
        // the stop until then; cancelling the socket's I/O ends it on every Windows.
        CancelIoEx(reinterpret_cast<HANDLE>(static_cast<SOCKET>(socket->native_handle())), nullptr);
#endif
      }
    }
    // The acceptor belongs to the thread that runs io_, so it is closed there. The close aborts
    // the pending accept, whose handler sees a closed acceptor and queues no other, and io_.run()
    // ends for lack of work.
    net::post(io_, [this] {
      boost::system::error_code ignored;
      acceptor_.close(ignored);
    });
  }

 private:
  // A socket the stop shuts, for as long as it lives.
  class Registered {
   public:
    Registered(Impl& proxy, tcp::socket& socket) : proxy_(proxy), socket_(socket) {
      std::lock_guard<std::mutex> guard(proxy_.mutex_);
      // A connection accepted just before the stop may get here after Stop has walked open_; it
      // then shuts its own socket, so its first read fails instead of blocking the join.
      if (proxy_.stopping_) {
        boost::system::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
      }
      proxy_.open_.push_back(&socket_);
    }
    ~Registered() {
      std::lock_guard<std::mutex> guard(proxy_.mutex_);
      proxy_.open_.remove(&socket_);
    }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

   private:
    Impl& proxy_;
    tcp::socket& socket_;
  };

  void Accept() {
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
      if (!acceptor_.is_open()) return;
      if (!error) {
        std::lock_guard<std::mutex> guard(mutex_);
        // Checked under the mutex that Stop sets the flag under, so no thread can be added once
        // the stop has begun.
        if (stopping_) return;
        const std::size_t ordinal = ++accepted_;
        // Finished threads stay in the list until the destructor joins them. The socket is held by
        // pointer because a lambda's captures are const and Serve needs to change it.
        threads_.emplace_back(
            [this, ordinal, client = std::make_shared<tcp::socket>(std::move(socket))] {
              Serve(*client, ordinal);
            });
      }
      Accept();
    });
  }

  // Requests one after another until either side ends the connection.
  void Serve(tcp::socket& client, std::size_t ordinal) {
    const Registered registered(*this, client);
    // Outlives the single request: a read may take in bytes beyond the message, which begin the
    // next request or, after a CONNECT, the tunnel.
    boost::beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::string_body> parser;
      parser.body_limit(kBodyLimit);
      boost::system::error_code error;
      http::read(client, buffer, parser, error);
      if (error) return;
      http::request<http::string_body> request = parser.release();
      const std::size_t index = Record(request, ordinal);
      if (!Pass(client, buffer, request, index)) return;
    }
  }

  // Returns an index, not a reference, because seen_ may move its entries as it grows. Entries are
  // never removed, so the index stays good for Answered and Keep.
  std::size_t Record(const http::request<http::string_body>& request, std::size_t ordinal) {
    ProxiedRequest seen;
    seen.method = std::string(request.method_string());
    seen.target = std::string(request.target());
    seen.connection = ordinal;
    for (const auto& field : request) {
      std::string& value = seen.headers[Lower(std::string(field.name_string()))];
      value += (value.empty() ? "" : ", ") + std::string(field.value());
    }
    std::lock_guard<std::mutex> guard(mutex_);
    seen_.push_back(std::move(seen));
    return seen_.size() - 1;
  }

  void Answered(std::size_t index, int status) {
    std::function<void(const ProxiedRequest&)> tell;
    ProxiedRequest seen;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      seen_[index].answer = status;
      ++answered_;
      // Callback and record are copied under the lock and used after it, so that the callback may
      // call Seen() or OnAnswered() without a deadlock.
      tell = tell_;
      if (tell) seen = seen_[index];
    }
    changed_.notify_all();
    if (tell) tell(seen);
  }

  // The proxy's own answer; false: the connection ends.
  bool Refuse(tcp::socket& client, std::size_t index, http::status status, const char* why) {
    http::response<http::string_body> response(status, 11);
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    if (status == http::status::proxy_authentication_required)
      response.set(http::field::proxy_authenticate, "Basic realm=\"fetchling serve\"");
    response.set(http::field::connection, "close");
    response.body() = std::string(why) + "\n";
    response.prepare_payload();
    boost::system::error_code ignored;
    http::write(client, response, ignored);
    Answered(index, static_cast<int>(status));
    return false;
  }

  // Passes one request on; false when the connection ends with it.
  bool Pass(tcp::socket& client, boost::beast::flat_buffer& buffer,
            http::request<http::string_body>& request, std::size_t index) {
    // A missing header reads as empty and cannot match, since the expected value starts with
    // "Basic ". The comparison is exact, the case of "Basic" included.
    if (authorization_ && request[http::field::proxy_authorization] != *authorization_) {
      return Refuse(client, index, http::status::proxy_authentication_required,
                    "this proxy wants a user name and password");
    }
    const bool tunnel = request.method() == http::verb::connect;
    std::string path;
    const std::optional<HostPort> destination =
        Destination(std::string(request.target()), tunnel, &path);
    if (!destination) {
      return Refuse(client, index, http::status::forbidden,
                    "this proxy reaches http://127.0.0.1 and localhost only");
    }
    tcp::socket server(client.get_executor());
    boost::system::error_code error;
    tcp::resolver resolver(client.get_executor());
    // A failed lookup leaves no endpoints, and connecting to none sets an error too, so both
    // failures end in the 502 below.
    net::connect(server, resolver.resolve(destination->host, destination->port, error), error);
    if (error) return Refuse(client, index, http::status::bad_gateway, "the server is not there");
    // Only once connected: the connect opens and closes the socket, which the stop must not see.
    const Registered registered(*this, server);
    if (tunnel) return Tunnel(client, buffer, server, index);
    request.target(path);
    // Only the request sent on loses these; the record made before still shows them.
    request.erase(http::field::proxy_authorization);
    request.erase("Proxy-Connection");
    const bool keepAlive = request.keep_alive();
    http::write(server, request, error);
    boost::beast::flat_buffer serverBuffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    // The answer to HEAD may state a Content-Length but has no body; without this the parser would
    // wait for one.
    if (request.method() == http::verb::head) parser.skip(true);
    if (!error) http::read(server, serverBuffer, parser, error);
    if (error) return Refuse(client, index, http::status::bad_gateway, "the server did not answer");
    http::response<http::string_body> response = parser.release();
    const bool serverKeepsAlive = response.keep_alive();
    http::write(client, response, error);
    // Counted after the write, so a client can hold its response before Seen() shows the status;
    // WaitForSeen bridges that gap.
    Answered(index, response.result_int());
    return !error && keepAlive && serverKeepsAlive;
  }

  // Bytes both ways until either side ends; the client's are recorded.
  bool Tunnel(tcp::socket& client, boost::beast::flat_buffer& buffer, tcp::socket& server,
              std::size_t index) {
    boost::system::error_code error;
    const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
    net::write(client, net::buffer(established), error);
    if (error) return false;
    Answered(index, 200);
    // This thread carries client to server, the new one server to client, both on sockets that
    // live in the callers' frames; hence the join before returning.
    std::thread back([&] { Copy(server, client, nullptr); });
    // What the client sent after its request, before the tunnel was up.
    if (buffer.size() > 0) {
      const std::string early(static_cast<const char*>(buffer.data().data()), buffer.size());
      Keep(index, early);
      net::write(server, net::buffer(early), error);
    }
    if (!error) Copy(client, server, &index);
    back.join();
    return false;
  }

  void Copy(tcp::socket& from, tcp::socket& to, const std::size_t* recordedAs) {
    char block[16 * 1024];
    boost::system::error_code error;
    for (;;) {
      const std::size_t got = from.read_some(net::buffer(block), error);
      if (error) break;
      // Recorded before it is sent on, so whoever sees the server react finds the bytes in the
      // record.
      if (recordedAs != nullptr) Keep(*recordedAs, std::string(block, got));
      net::write(to, net::buffer(block, got), error);
      if (error) break;
    }
    // The other direction ends too.
    boost::system::error_code ignored;
    // Wakes the other Copy from its read, so one side ending its sending ends the whole tunnel.
    to.shutdown(tcp::socket::shutdown_both, ignored);
    from.shutdown(tcp::socket::shutdown_both, ignored);
  }

  void Keep(std::size_t index, const std::string& bytes) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::string& tunnelled = seen_[index].tunnelled;
    // Takes only what still fits: with 1048570 bytes kept, a block of 10 adds 6. At the limit
    // substr gets 0 and later bytes pass through unrecorded.
    tunnelled += bytes.substr(0, kTunnelRecord - std::min(kTunnelRecord, tunnelled.size()));
  }

  const std::optional<std::string> authorization_;
  net::io_context io_;
  tcp::acceptor acceptor_{io_};
  std::uint16_t port_ = 0;
  std::thread acceptorThread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<ProxiedRequest> seen_;
  std::size_t answered_ = 0;
  std::size_t accepted_ = 0;
  // Not owned: each pointer is put in and taken out by a Registered that must be destroyed before
  // its socket.
  std::list<tcp::socket*> open_;
  std::list<std::thread> threads_;
  std::function<void(const ProxiedRequest&)> tell_;
  bool stopping_ = false;
};

ForwardProxy::ForwardProxy(std::optional<Credentials> required, std::uint16_t port)
    : impl_(std::make_unique<Impl>(std::move(required), port)) {}

// Defined here, where Impl is complete, as unique_ptr needs in order to delete it.
ForwardProxy::~ForwardProxy() = default;

std::uint16_t ForwardProxy::Port() const {
  return impl_->port();
}

std::string ForwardProxy::Url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port());
}

std::vector<ProxiedRequest> ForwardProxy::Seen() const {
  return impl_->Seen();
}

bool ForwardProxy::WaitForSeen(std::size_t count, std::chrono::milliseconds bound) const {
  return impl_->WaitForSeen(count, bound);
}

void ForwardProxy::OnAnswered(std::function<void(const ProxiedRequest&)> tell) {
  impl_->OnAnswered(std::move(tell));
}

void ForwardProxy::Stop() {
  impl_->Stop();
}

}  // namespace fetchling::testing
