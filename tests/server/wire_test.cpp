// The loopback server's bytes on the wire, read with a plain socket; and its helpers.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "server/client_traits.hpp"
#include "server/loopback_server.hpp"
#include "server/reply_plan.hpp"

namespace fetchling::testing {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// A blocking client that shows the bytes as they came. A read may take more from the socket than
// was asked for; the surplus waits in pending_, and each reading method uses that up first, so the
// methods can be mixed without losing or reordering bytes.
class RawClient {
 public:
  explicit RawClient(const LoopbackServer& server) : socket_(io_) {
    socket_.connect(tcp::endpoint(net::ip::address_v4::loopback(), server.Port()));
  }
  void Send(const std::string& bytes) { net::write(socket_, net::buffer(bytes)); }
  // Reads up to and including `delimiter`.
  std::string ReadUntil(const std::string& delimiter) {
    // read_until may fetch bytes past the delimiter, but the size it returns ends with the
    // delimiter. The rest, such as the start of a body, stays in pending_.
    const std::size_t size = net::read_until(socket_, net::dynamic_buffer(pending_), delimiter);
    std::string read = pending_.substr(0, size);
    pending_.erase(0, size);
    return read;
  }
  std::string ReadExactly(std::size_t size) {
    // Only what is missing is read: if two bytes of a four-byte body came along with the head, two
    // more are fetched. With enough in hand the socket is not touched, where a read could block
    // for ever.
    if (pending_.size() < size) {
      net::read(socket_, net::dynamic_buffer(pending_),
                net::transfer_exactly(size - pending_.size()));
    }
    std::string read = pending_.substr(0, size);
    pending_.erase(0, size);
    return read;
  }
  void Close() { socket_.close(); }
  // Reads until the stream ends; `ending` tells how (eof, connection_reset, ...).
  std::string ReadAll(boost::system::error_code& ending) {
    std::string all = std::move(pending_);
    char chunk[16384];
    for (;;) {
      const std::size_t size = socket_.read_some(net::buffer(chunk), ending);
      // A failed read_some brings no bytes, so nothing is dropped by returning here.
      if (ending) return all;
      all.append(chunk, size);
    }
  }

 private:
  // Declared before socket_, which is built on it and must be destroyed before it.
  net::io_context io_;
  tcp::socket socket_;
  std::string pending_;
};

TEST(Wire, ChunkedReplyIsFramedExactly) {
  LoopbackServer server;
  Reply chunks;
  chunks.body = "hello world";
  chunks.framing = Reply::Framing::Chunked;
  chunks.trickleChunk = 5;
  chunks.extraHeaders = {{"X-One", "1"}};
  server.Route("/chunks", Always(chunks));
  RawClient client(server);
  client.Send("GET /chunks HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  boost::system::error_code ending;
  // The 11 bytes go out in pieces of trickleChunk, 5 + 5 + 1, and the zero chunk ends the body.
  // The request's "Connection: close" lets ReadAll return, since it waits for the end of the
  // stream.
  EXPECT_EQ(client.ReadAll(ending),
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Transfer-Encoding: chunked\r\nConnection: close\r\nX-One: 1\r\n\r\n"
            "5\r\nhello\r\n5\r\n worl\r\n1\r\nd\r\n0\r\n\r\n");
  EXPECT_EQ(ending, net::error::eof);
}

TEST(Wire, KeepsTheConnectionAliveBetweenRequests) {
  LoopbackServer server;
  RawClient client(server);
  for (const char* seed : {"1", "2"}) {
    client.Send(std::string("GET /bytes?n=4&seed=") + seed + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(client.ReadUntil("\r\n\r\n"),
              "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
              "Content-Length: 4\r\n\r\n");
    // Read by count, because the connection stays open and ReadAll would wait for an end that does
    // not come.
    EXPECT_EQ(client.ReadExactly(4), DeterministicBytes(std::stoull(seed), 0, 4));
  }
  EXPECT_EQ(server.AcceptedConnections(), 1u);
  EXPECT_EQ(server.OpenConnections(), 1u);
  client.Close();
  EXPECT_TRUE(server.WaitForOpenConnections(0, std::chrono::seconds(5)));
}

TEST(Wire, HeadHasNoBodyAndPipelinedRequestsAreAnswered) {
  LoopbackServer server;
  RawClient client(server);
  // Both requests leave in one write, so the second is there before the first is answered. The
  // HEAD reply announces 100 bytes but sends none: the next head must follow its blank line at
  // once.
  client.Send(
      "HEAD /bytes?n=100 HTTP/1.1\r\nHost: x\r\n\r\n"
      "GET /bytes?n=3&seed=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  boost::system::error_code ending;
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
  EXPECT_EQ(client.ReadAll(ending), head + "Content-Length: 100\r\n\r\n" + head +
                                        "Content-Length: 3\r\nConnection: close\r\n\r\n" +
                                        DeterministicBytes(1, 0, 3));
  EXPECT_EQ(server.AcceptedConnections(), 1u);
}

TEST(Wire, ContinuesAndDecodesAChunkedUpload) {
  LoopbackServer server;
  RawClient client(server);
  client.Send(
      "POST /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
      "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
  // The body is held back until the interim answer arrives, so a server that waited for the body
  // first would hang this test.
  EXPECT_EQ(client.ReadUntil("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
  client.Send("3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  // rfind from position 0 can match only at the start, so this checks the prefix of the final
  // head.
  EXPECT_EQ(client.ReadUntil("\r\n\r\n").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  boost::system::error_code ending;
  // The chunks of 3 and 2 bytes come back joined as "abcde", without their size lines.
  const ReceivedRequest echoed = ParseEcho(client.ReadAll(ending));
  EXPECT_EQ(echoed.body, "abcde");
  EXPECT_EQ(echoed.headers.at("expect"), "100-continue");
}

TEST(Wire, ResetAfterSomeBodyBytes) {
  LoopbackServer server;
  Reply reset;
  reset.body = std::string(10, 'z');
  reset.resetAfter = 4;
  server.Route("/reset", Always(reset));
  RawClient client(server);
  client.Send("GET /reset HTTP/1.1\r\nHost: x\r\n\r\n");
  boost::system::error_code ending;
  const std::string read = client.ReadAll(ending);
  EXPECT_TRUE(EndedByReset(ending)) << ending;
  // What came before the reset may or may not have been delivered, never the rest.
  EXPECT_EQ(read.find("zzzzz"), std::string::npos);
}

TEST(Wire, StopsPromptlyWithConnectionsHeldStalledAndIdle) {
  auto server = std::make_unique<LoopbackServer>();
  Reply hold;
  hold.hold = true;
  server->Route("/hold", Always(hold));
  std::vector<std::unique_ptr<RawClient>> clients;
  // By i % 3, four clients are held without a reply, four ask for a body far too large to finish
  // and do not read it, and four stay idle. Hence 8 requests but 12 connections.
  for (int i = 0; i < 12; ++i) {
    clients.push_back(std::make_unique<RawClient>(*server));
    if (i % 3 == 0) clients.back()->Send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
    if (i % 3 == 1) clients.back()->Send("GET /bytes?n=1000000000000 HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  ASSERT_TRUE(server->WaitForRequests(8, std::chrono::seconds(5)));
  // The four idle clients send nothing: their connections are taken in the server's own time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server->OpenConnections() < 12u && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(server->OpenConnections(), 12u);

  const auto started = std::chrono::steady_clock::now();
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  for (auto& client : clients) {
    boost::system::error_code ending;
    // Drains whatever was already delivered, part of a huge body included, to reach how the stream
    // ended.
    client->ReadAll(ending);
    EXPECT_TRUE(ending == net::error::eof || ending == net::error::connection_reset)
        << ending.message();
  }
}

TEST(Wire, PlansHeadsAndEnds) {
  Reply reply;
  reply.status = 299;
  reply.body = "abc";
  // Three bytes are sent where ten are announced. A client would take the next reply for the
  // missing seven, so the plan has to close the connection.
  reply.announcedLength = 10;
  ReplyPlan plan = PlanReply(reply, false, true);
  EXPECT_EQ(plan.head,
            "HTTP/1.1 299 Unknown\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Content-Length: 10\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(plan.end, ReplyPlan::End::Close);
  EXPECT_EQ(plan.sendBytes, 3u);

  reply = Reply();
  reply.status = 204;
  reply.contentType.reset();
  plan = PlanReply(reply, false, true);
  // A 204 has no body, so its head carries no Content-Length and the connection can be kept.
  EXPECT_EQ(plan.head, "HTTP/1.1 204 No Content\r\n\r\n");
  EXPECT_EQ(plan.end, ReplyPlan::End::KeepAlive);

  reply = Reply();
  reply.generated = Reply::Generated{1000, 1};
  // Both limits lie inside the 1000 bytes, and the earlier one decides: the reset at 200 comes
  // before the stall at 500. The head still announces the full length.
  reply.stallAfter = 500;
  reply.resetAfter = 200;
  plan = PlanReply(reply, false, true);
  EXPECT_EQ(plan.end, ReplyPlan::End::Reset);
  EXPECT_EQ(plan.sendBytes, 200u);
  EXPECT_NE(plan.head.find("Content-Length: 1000\r\n"), std::string::npos);
}

TEST(Wire, DeterministicBytesAreAddressedByOffset) {
  const std::string whole = DeterministicBytes(42, 0, 100);
  EXPECT_NE(whole, DeterministicBytes(43, 0, 100));
  // Each slice must equal the same slice of the whole, whatever its start. The furthest ends at 13
  // + 17 = 30, well within the 100 bytes, so substr never shortens one.
  for (std::size_t offset : {0u, 1u, 7u, 8u, 13u}) {
    for (std::size_t count : {0u, 1u, 3u, 8u, 17u}) {
      EXPECT_EQ(DeterministicBytes(42, offset, count), whole.substr(offset, count));
    }
  }
}

TEST(Wire, EchoTextReadsBack) {
  ReceivedRequest request;
  request.method = "PATCH";
  request.target = "/echo?a=1&b&c=";
  request.headers = {{"a", "1"}, {"content-type", "x: y"}};
  // The explicit length of 11 keeps the final zero byte. The blank line inside the body, like the
  // ": " inside a header value above, must not be taken for a separator when read back.
  request.body = std::string("line\n\nmore\0", 11);
  const ReceivedRequest back = ParseEcho(FormatEcho(request));
  EXPECT_EQ(back.method, request.method);
  EXPECT_EQ(back.target, request.target);
  EXPECT_EQ(back.headers, request.headers);
  EXPECT_EQ(back.body, request.body);
  EXPECT_EQ(back.QueryValue("a"), "1");
  // A name without "=" and one with nothing after it both give an empty value; only a missing name
  // gives nullopt.
  EXPECT_EQ(back.QueryValue("b"), "");
  EXPECT_EQ(back.QueryValue("c"), "");
  EXPECT_EQ(back.QueryValue("d"), std::nullopt);
  EXPECT_EQ(back.Path(), "/echo");
  EXPECT_THROW(ParseEcho("GET /\nbroken header\n\n"), std::invalid_argument);
}

}  // namespace
}  // namespace fetchling::testing
