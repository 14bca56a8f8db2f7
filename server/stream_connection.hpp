// One accepted connection of the loopback server, over a plain or a TLS stream: reads requests,
// sends the routes' replies as they ask (trickle, hold, stall, reset, lie), keeps alive. What
// differs by stream (the handshake, the graceful end) comes from StreamSteps<Stream>, which the
// file that starts such connections defines. Internal to the loopback server.
#pragma once

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "server/lower_case.hpp"
#include "server/reply_plan.hpp"
#include "server/server_state.hpp"
#include "server/sink_body.hpp"

namespace fetchling::testing {
namespace stream_connection {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using boost::system::error_code;

inline constexpr std::size_t kPiece = 256 * 1024;  // body bytes per write when not trickling
inline constexpr std::size_t kWatchRead = 4096;    // bytes per read while a reply is under way
inline constexpr std::uint32_t kHeaderLimit = 64 * 1024;
inline constexpr std::size_t kBodyRead = 64 * 1024;  // the least room for each read of a body
inline constexpr auto kCloseGrace = std::chrono::seconds(2);  // for the client's end after ours
inline constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

inline std::string Hex(std::size_t value) {
  char digits[2 * sizeof value];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  return std::string(digits, end);
}

// What differs by stream. The file that starts connections over a stream specializes it with:
//   static tcp::socket& Socket(Stream&);
//   static void Handshake(Stream&, Done done);  // calls done(error_code) when ready to read
//   static bool ResumedTls(Stream&);  // whether the handshake resumed a TLS session
//   // Ends our side of the stream. True: the end is sent and the client's end is yet to be
//   // read. False: `closed(error_code)` comes once the end has been exchanged.
//   static bool EndOurSide(Stream&, Closed closed);
template <class Stream>
struct StreamSteps;

// Everything runs on the socket's strand: the handlers, and Begin/Close posted from elsewhere.
// Each handler first checks closed_, since a close may come between an operation's completion
// and its handler. Between requests one read is pending (the parser's); while a reply is under
// way a "watch" read is pending too, so a client going away is seen at once (also when held or
// stalled); its bytes, if any, start the next request. A client that pipelines requests is
// not watched while its replies go out.
template <class Stream>
class Connection final : public ConnectionHandle,
                         public std::enable_shared_from_this<Connection<Stream>> {
 public:
  using Steps = StreamSteps<Stream>;

  template <class... TlsContext>
  Connection(tcp::socket socket, ServerState& state, TlsContext&... tls)
      : stream_(std::move(socket), tls...), timer_(stream_.get_executor()), state_(state) {}

  void Start() {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->Begin(); });
  }

  void Shutdown() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->Close(false); });
  }

 private:
  tcp::socket& Socket() { return Steps::Socket(stream_); }

  // Runs `step` on this connection unless it closed meanwhile; closes it on an error.
  template <class Step>
  auto Then(Step step) {
    return [self = this->shared_from_this(), step](const error_code& error, auto&&...) {
      if (self->closed_) return;
      if (error) return self->Close(false);
      ((*self).*step)();
    };
  }

  void Begin() {
    if (closed_) return;
    error_code ignored;
    Socket().set_option(tcp::no_delay(true), ignored);
    Steps::Handshake(stream_, Then(&Connection::ReadRequest));
  }

  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    // No limit; boost::none would be one, as Boost 1.74 compares lengths with the optional.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    http::async_read_header(stream_, buffer_, *parser_, Then(&Connection::OnHeader));
  }

  void OnHeader() {
    // A streaming route takes the body as it comes.
    parser_->get().body().sink = state_.SinkFor(Head(parser_->get()));
    if (boost::beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
      net::async_write(stream_, net::buffer(kContinue, sizeof kContinue - 1),
                       Then(&Connection::ReadBody));
    } else {
      ReadBody();
    }
  }

  void ReadBody() {
    // Room for reads of a useful size: the parser empties the buffer as the body goes to the
    // route, so it would stay the size of the head, and a large body would come in reads of a few
    // hundred bytes (each a round trip to Wine's server under Wine: 28 s for 64 MiB).
    buffer_.reserve(kBodyRead);
    http::async_read(stream_, buffer_, *parser_, Then(&Connection::OnRequest));
  }

  static ReceivedRequest Head(const http::request<SinkBody>& message) {
    ReceivedRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message) {
      const std::string value(field.value());
      const auto [entry, added] =
          request.headers.emplace(Lower(std::string(field.name_string())), value);
      if (!added) entry->second += ", " + value;
    }
    return request;
  }

  void OnRequest() {
    http::request<SinkBody> message = parser_->release();
    parser_.reset();
    ReceivedRequest request = Head(message);
    request.body = std::move(message.body().text);
    request.connection = ordinal;
    request.resumedTls = Steps::ResumedTls(stream_);
    reply_ = state_.Answer(request, message.body().sink.get());
    state_.Record(std::move(request));  // after the route, so that a waiting test sees its work
    responding_ = true;
    // Bytes already here are a pipelined request, whose client waits: no need to watch.
    if (buffer_.size() == 0) Watch();
    if (reply_.hold) return;
    if (reply_.dropUnanswered) return Close(true);
    plan_ = PlanReply(reply_, message.method() == http::verb::head, message.keep_alive());
    sent_ = 0;
    if (reply_.endlessHeaders) {
      out_ = plan_.head.substr(0, plan_.head.find("\r\n") + 2);
      return net::async_write(stream_, net::buffer(out_), Then(&Connection::OnHeaderLineWritten));
    }
    if (reply_.headDelay.count() > 0) {
      timer_.expires_after(reply_.headDelay);
      timer_.async_wait(Then(&Connection::WriteHead));
    } else {
      WriteHead();
    }
  }

  void OnHeaderLineWritten() {
    if (reply_.trickleDelay.count() == 0) return WriteHeaderLine();
    timer_.expires_after(reply_.trickleDelay);
    timer_.async_wait(Then(&Connection::WriteHeaderLine));
  }

  void WriteHeaderLine() {
    out_ = "X-Endless: " + std::string(1000, 'x') + "\r\n";
    net::async_write(stream_, net::buffer(out_), Then(&Connection::OnHeaderLineWritten));
  }

  void WriteHead() {
    out_ = plan_.head;
    net::async_write(stream_, net::buffer(out_), Then(&Connection::OnPieceWritten));
  }

  void OnPieceWritten() {
    if (sent_ > 0 && sent_ < plan_.sendBytes && reply_.trickleDelay.count() > 0) {
      timer_.expires_after(reply_.trickleDelay);
      timer_.async_wait(Then(&Connection::SendPiece));
    } else {
      SendPiece();
    }
  }

  void SendPiece() {
    if (sent_ == plan_.sendBytes) return FinishBody();
    const std::size_t most = reply_.trickleChunk != 0 ? reply_.trickleChunk : kPiece;
    const auto piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(most, plan_.sendBytes - sent_));
    out_.clear();
    if (plan_.chunked) out_ += Hex(piece) + "\r\n";
    const std::size_t at = out_.size();
    out_.resize(at + piece);
    if (reply_.generated) {
      FillDeterministicBytes(reply_.generated->seed, sent_, &out_[at], piece);
    } else {
      std::memcpy(&out_[at], reply_.body.data() + sent_, piece);
    }
    if (plan_.chunked) out_ += "\r\n";
    sent_ += piece;
    net::async_write(stream_, net::buffer(out_), Then(&Connection::OnPieceWritten));
  }

  void FinishBody() {
    const bool complete =
        plan_.end == ReplyPlan::End::KeepAlive || plan_.end == ReplyPlan::End::Close;
    if (plan_.chunked && complete) {
      out_ = "0\r\n\r\n";
      net::async_write(stream_, net::buffer(out_), Then(&Connection::EndReply));
    } else {
      EndReply();
    }
  }

  void EndReply() {
    switch (plan_.end) {
      case ReplyPlan::End::KeepAlive:
        responding_ = false;
        // A watch read still pending starts the next request when its bytes come.
        if (!watching_) ReadRequest();
        break;
      case ReplyPlan::End::Close:
        CloseGracefully();
        break;
      case ReplyPlan::End::Stall:
        break;  // the watch read sees the client go; Close() comes when the server stops
      case ReplyPlan::End::Reset:
        Close(true);
        break;
    }
  }

  // Ends our side so that the client sees a clean end of stream (with TLS, a close_notify),
  // then waits a little for the client's end before closing, so that no unread byte turns the
  // close into a reset that could overtake the body's last bytes.
  void CloseGracefully() {
    closing_ = true;
    timer_.expires_after(kCloseGrace);
    timer_.async_wait(Then(&Connection::CloseNow));
    const bool sent = Steps::EndOurSide(
        stream_, [self = this->shared_from_this()](const error_code&) { self->Close(false); });
    if (sent) Watch();
  }

  void Watch() {
    if (watching_ || closed_) return;
    watching_ = true;
    stream_.async_read_some(
        buffer_.prepare(kWatchRead),
        [self = this->shared_from_this()](const error_code& error, std::size_t bytes) {
          self->OnWatch(error, bytes);
        });
  }

  void OnWatch(const error_code& error, std::size_t bytes) {
    watching_ = false;
    if (closed_) return;
    if (error) return Close(false);  // the client went away (end of stream or reset)
    buffer_.commit(bytes);
    if (closing_) {
      buffer_.consume(buffer_.size());
      Watch();
    } else if (!responding_) {
      ReadRequest();
    }
    // Else the bytes wait in buffer_ for the reply to end; no more watching till then.
  }

  void CloseNow() { Close(false); }

  void Close(bool reset) {
    if (closed_) return;
    closed_ = true;
    timer_.cancel();
    error_code ignored;
    if (reset) Socket().set_option(net::socket_base::linger(true, 0), ignored);
    Socket().close(ignored);
    state_.Unregister(ordinal);
  }

  Stream stream_;
  net::steady_timer timer_;
  ServerState& state_;
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<SinkBody>> parser_;
  Reply reply_;
  ReplyPlan plan_;
  std::uint64_t sent_ = 0;
  std::string out_;
  bool responding_ = false;  // from a request's arrival to its reply's end
  bool watching_ = false;
  bool closing_ = false;
  bool closed_ = false;
};

// Registers a connection over `Stream` with `state` and starts serving it on the socket's
// executor (a strand). When the server is stopping, the socket is closed instead.
template <class Stream, class... TlsContext>
void StartConnection(tcp::socket socket, ServerState& state, TlsContext&... tls) {
  auto connection = std::make_shared<Connection<Stream>>(std::move(socket), state, tls...);
  if (state.Register(connection)) connection->Start();
}

}  // namespace stream_connection
}  // namespace fetchling::testing
