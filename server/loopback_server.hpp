// A real HTTP/1.1 and HTTPS server on 127.0.0.1 for tests and tools (Boost.Beast/Asio, OpenSSL).
// Each route answers with a Reply that can also misbehave on purpose: trickle, hold, stall,
// reset, lie about the length, omit it, or send chunks.
//
// Threads: two I/O threads; each connection runs on its own strand, so connections proceed
// concurrently. Route functions run on an I/O thread and must not block for long nor call
// Wait() or the destructor. Every member function is thread-safe.
//
// Keep-alive: a connection serves requests one after another until the client closes it, the
// request asks to close, or the reply ends it (CloseDelimited, a lie about the length, a stall,
// a reset, or a "Connection: close" among extraHeaders). An end of stream from the client while
// a reply is being sent, held or stalled counts as the client going away: the connection closes.
//
// HTTPS: see tls_test_certificates.hpp (TestCaFile, ScopedCaTrust). A build without OpenSSL serves
// plain HTTP only: constructing a Scheme::Https server there throws std::runtime_error.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/deterministic_bytes.hpp"
#include "server/received_request.hpp"
#include "server/tls_test_certificates.hpp"

namespace fetchling::testing {

struct Reply {
  enum class Framing {
    ContentLength,  // Content-Length: announcedLength, or the body's size
    Chunked,        // Transfer-Encoding: chunked; one chunk per piece sent
    CloseDelimited  // no length; "Connection: close"; the end of the body is the end of the stream
  };
  // A body made on the fly from DeterministicBytes(seed, ...): `size` bytes with no buffer of
  // that size anywhere. Set, it replaces `body`.
  struct Generated {
    std::uint64_t size = 0;
    std::uint64_t seed = 0;
  };

  int status = 200;  // any code; 1xx, 204 and 304 carry no body, nor does an answer to HEAD
  std::optional<std::string> contentType = "text/plain; charset=utf-8";  // nullopt: no header
  std::string body;
  std::optional<Generated> generated;
  Framing framing = Framing::ContentLength;
  // ContentLength framing only: the length to announce instead of the body's size. When it
  // differs, the whole body is sent and then the connection closes (fewer bytes than announced:
  // the client sees the stream end early).
  std::optional<std::uint64_t> announcedLength;
  // Wait this long before sending the status line.
  std::chrono::milliseconds headDelay{0};
  // Send the body in pieces of trickleChunk bytes (0: 256 KiB pieces), with trickleDelay between.
  std::size_t trickleChunk = 0;
  std::chrono::milliseconds trickleDelay{0};
  // Send the head and this many body bytes, then send nothing more and keep the connection
  // open until the client goes away or the server stops.
  std::optional<std::uint64_t> stallAfter;
  // Send the head and this many body bytes, then reset the connection (RST: SO_LINGER 0).
  // With both set, the smaller applies (the reset when equal).
  std::optional<std::uint64_t> resetAfter;
  // Read the request and never answer, until the client goes away or the server stops.
  bool hold = false;
  // Read the request and reset the connection without a byte of answer.
  bool dropUnanswered = false;
  // Send the status line, then header lines without end (one every trickleDelay), until the
  // client goes away or the server stops.
  bool endlessHeaders = false;
  // Sent as they are before the status line: interim answers such as
  // "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n".
  std::string interim;
  // Sent as they are after the server's own headers (Content-Type, Content-Length or
  // Transfer-Encoding, Connection).
  std::vector<std::pair<std::string, std::string>> extraHeaders;
};

// Makes the reply to one request; runs on an I/O thread.
using Responder = std::function<Reply(const ReceivedRequest&)>;

// Takes one request's body piece by piece as it arrives, for a route that must not hold a body
// of any size whole; runs on an I/O thread.
class BodySink {
 public:
  virtual ~BodySink() = default;
  virtual void Take(const char* bytes, std::size_t count) = 0;
  // The reply once the whole body has arrived; the request's body is empty.
  virtual Reply Finish(const ReceivedRequest& request) = 0;
};
// Makes the sink for a request whose head (method, target, headers) has arrived.
using SinkMaker = std::function<std::unique_ptr<BodySink>(const ReceivedRequest& head)>;

// A responder that answers every request with `reply`.
Responder Always(Reply reply);

class LoopbackServer {
 public:
  enum class Scheme { Http, Https };
  // Whether the server gives its HTTPS clients session tickets, with which a later connection
  // resumes the session. With none (and no session cache) every handshake is a full one.
  enum class SessionTickets { Given, None };

  // Listens on 127.0.0.1:port (0: a port chosen by the system) and starts serving at once; over
  // HTTPS it presents `certificate`, or the test certificates when none is given. Throws
  // std::system_error when the port cannot be had.
  explicit LoopbackServer(Scheme scheme = Scheme::Http, std::uint16_t port = 0,
                          const std::optional<ServerCertificate>& certificate = std::nullopt,
                          SessionTickets tickets = SessionTickets::Given);
  // Stop() and Wait(): returns promptly, also with requests held or stalled (those connections
  // are closed, so their clients see the stream end).
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t Port() const;
  // "http://127.0.0.1:<port><path>" (or https); `path` should start with '/'.
  std::string Url(const std::string& path = "/") const;

  // Answers requests whose path (the target without "?query") is exactly `path`; replaces a
  // route of the same path, built-ins included. Unrouted paths get 404 with a short text.
  // Built-in routes:
  //   /echo               200, the request as FormatEcho writes it (ParseEcho reads it back)
  //   /bytes?n=N&seed=S   200, application/octet-stream, N bytes of DeterministicBytes(S, 0, N),
  //                       generated as they are sent (N up to 2^64-1; S defaults to 0)
  //   /form               a multipart/form-data body read strictly as it arrives, answered with
  //                       what each part held (see multipart_summary.hpp)
  void Route(const std::string& path, Responder answer);
  // The same for a route that takes the body as it arrives: the request it records and hands to
  // the sink's Finish has an empty body. Replaces a route of the same path, of either kind.
  void RouteStreaming(const std::string& path, SinkMaker makeSink);
  // Told of each request that no route takes, before its 404; runs on an I/O thread.
  void OnUnrouted(std::function<void(const ReceivedRequest&)> tell);

  // Requests fully read so far (a held one included), in the order recorded. A request is recorded
  // once its route has returned, so what the route wrote is visible to a thread that saw it here.
  std::vector<ReceivedRequest> Received() const;
  // Waits until at least `count` requests are recorded; false when `bound` passed first.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds bound) const;

  std::size_t OpenConnections() const;
  // Connections accepted since the start (the ordinal that ReceivedRequest::connection holds).
  std::size_t AcceptedConnections() const;
  // Waits until at most `atMost` connections are open (e.g. 0: the client went away); false
  // when `bound` passed first.
  bool WaitForOpenConnections(std::size_t atMost, std::chrono::milliseconds bound) const;

  // Stops accepting and closes every connection; returns at once (also callable from a route).
  void Stop();
  // Blocks until the server has stopped (after Stop() from elsewhere). Not from a route.
  void Wait();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fetchling::testing
