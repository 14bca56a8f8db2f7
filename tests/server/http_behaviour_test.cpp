// The loopback server's behaviours over plain HTTP, seen through cpprestsdk's client.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "server/loopback_server.hpp"
#include "server/test_client.hpp"

namespace fetchling::testing {
namespace {

using namespace std::chrono_literals;
using web::http::http_request;
using web::http::methods;
using Clock = std::chrono::steady_clock;

TEST(HttpBehaviour, EchoReturnsWhatItReceived) {
  LoopbackServer server;
  auto client = MakeClient(server.Url());
  http_request request(methods::POST);
  request.set_request_uri(LibraryText("/echo?x=1&y=two"));
  request.headers().add(LibraryText("X-Fetchling-Test"), LibraryText("abc"));
  request.set_body(std::string("hello\nworld"), "text/plain; charset=utf-8");
  const auto response = client.request(request).get();

  EXPECT_EQ(response.status_code(), 200);
  EXPECT_EQ(HeaderOf(response, "Content-Type"), "text/plain; charset=utf-8");
  // The same request is checked from two sides: as the echo describes it in the reply, and further
  // down as the server recorded it.
  const ReceivedRequest echoed = ParseEcho(BodyOf(response));
  EXPECT_EQ(echoed.method, "POST");
  EXPECT_EQ(echoed.target, "/echo?x=1&y=two");
  EXPECT_EQ(echoed.QueryValue("y"), "two");
  // Header names are looked up in lower case, although this one was sent as X-Fetchling-Test. at()
  // throws if the name is absent, which fails the test.
  EXPECT_EQ(echoed.headers.at("x-fetchling-test"), "abc");
  EXPECT_EQ(echoed.headers.at("host"), "127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_EQ(echoed.body, "hello\nworld");

  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  const auto received = server.Received();
  // The size is asserted because the lines below index the first element.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].headers, echoed.headers);
  EXPECT_EQ(received[0].body, echoed.body);
  // Connections are numbered from 1, not 0.
  EXPECT_EQ(received[0].connection, 1u);
}

TEST(HttpBehaviour, AnswersAnyStatusTypeAndBody) {
  LoopbackServer server;
  const char bytes[] = "\0\x01\xff\xfe latin-1 \xe9";
  // The explicit length keeps the leading null byte, where a plain conversion from char* would
  // stop at once and give an empty string. The - 1 drops the literal's own terminator.
  const std::string binary(bytes, sizeof bytes - 1);
  Reply teapot;
  teapot.status = 418;
  teapot.contentType = "application/x-teapot; charset=iso-8859-1";
  teapot.body = binary;
  teapot.extraHeaders = {{"X-Brew", "earl grey"}};
  server.Route("/teapot", Always(teapot));
  Reply untyped;
  untyped.status = 503;
  // With no content type set, the reply carries no such header at all, which HeaderOf reports as
  // "(absent)".
  untyped.contentType.reset();
  untyped.body = "busy";
  server.Route("/untyped", Always(untyped));
  server.Route("/throws",
               [](const ReceivedRequest&) -> Reply { throw std::runtime_error("boom"); });
  auto client = MakeClient(server.Url());

  auto response = Get(client, "/teapot").get();
  EXPECT_EQ(response.status_code(), 418);
  EXPECT_EQ(HeaderOf(response, "Content-Type"), "application/x-teapot; charset=iso-8859-1");
  EXPECT_EQ(HeaderOf(response, "X-Brew"), "earl grey");
  EXPECT_EQ(BodyOf(response), binary);

  response = Get(client, "/untyped").get();
  EXPECT_EQ(response.status_code(), 503);
  EXPECT_EQ(HeaderOf(response, "Content-Type"), "(absent)");
  EXPECT_EQ(BodyOf(response), "busy");

  // An exception in a route becomes a 500 with its message in the body, and the server goes on to
  // answer the next request.
  response = Get(client, "/throws").get();
  EXPECT_EQ(response.status_code(), 500);
  EXPECT_EQ(BodyOf(response), "the route threw: boom\n");

  // The query plays no part in the message: "/nowhere?q=1" is reported as "/nowhere".
  response = Get(client, "/nowhere?q=1").get();
  EXPECT_EQ(response.status_code(), 404);
  EXPECT_EQ(BodyOf(response), "no route for /nowhere\n");
}

TEST(HttpBehaviour, ChunkedAndCloseDelimitedBodiesArriveWhole) {
  LoopbackServer server;
  const std::string body = DeterministicBytes(3, 0, 300000);
  Reply chunked;
  chunked.body = body;
  chunked.framing = Reply::Framing::Chunked;
  chunked.trickleChunk = 7000;  // 43 chunks, the last one short
  server.Route("/chunked", Always(chunked));
  Reply untilClose;
  untilClose.body = body;
  untilClose.framing = Reply::Framing::CloseDelimited;
  server.Route("/until-close", Always(untilClose));
  auto client = MakeClient(server.Url());

  auto response = Get(client, "/until-close").get();
  EXPECT_EQ(HeaderOf(response, "Content-Length"), "(absent)");
  EXPECT_EQ(HeaderOf(response, "Transfer-Encoding"), "(absent)");
  EXPECT_EQ(HeaderOf(response, "Connection"), "close");
  // Comparing inside EXPECT_TRUE keeps a failure from printing two bodies of 300000 bytes.
  EXPECT_TRUE(BodyOf(response) == body);
  EXPECT_TRUE(server.WaitForOpenConnections(0, 5s));  // the server ended that connection

  response = Get(client, "/chunked").get();
  EXPECT_EQ(HeaderOf(response, "Transfer-Encoding"), "chunked");
  EXPECT_EQ(HeaderOf(response, "Content-Length"), "(absent)");
  EXPECT_TRUE(BodyOf(response) == body);
}

TEST(HttpBehaviour, KeepsConnectionsAliveAndServesThemConcurrently) {
  LoopbackServer server;
  auto client = MakeClient(server.Url());
  // cpprestsdk puts a connection back in its pool some time after the body is complete (under
  // ThreadSanitizer, now and then more than 100 ms after), and a request made before that opens
  // another: requests go on until one comes over a connection that an earlier one opened.
  constexpr std::size_t kMostRequests = 50;
  std::size_t sent = 0;
  // While each request opens its own connection the two counts stay equal, from 0 and 0 on. If the
  // third request reuses a connection, 2 accepted stand against 3 sent and the loop ends.
  while (sent < kMostRequests && server.AcceptedConnections() == sent) {
    EXPECT_EQ(ParseEcho(BodyOf(Get(client, "/echo").get())).method, "GET");
    ++sent;
  }
  const std::size_t kept = server.AcceptedConnections();
  // If all 50 requests opened a connection, both counts are 50 and this fails.
  EXPECT_LT(kept, sent);                      // cpprestsdk reused the server's open connection
  EXPECT_EQ(server.OpenConnections(), kept);  // and the server closed none

  // A held request does not keep others waiting.
  Reply holding;
  holding.hold = true;
  server.Route("/held", Always(holding));
  auto heldClient = MakeClient(server.Url());
  auto held = Get(heldClient, "/held");
  // Waiting until the held request has arrived fixes its place in the record: it is at index sent,
  // and the /bytes request after it at sent + 1.
  ASSERT_TRUE(server.WaitForRequests(sent + 1, 5s));
  EXPECT_EQ(BodyOf(Get(MakeClient(server.Url()), "/bytes?n=10").get()),
            DeterministicBytes(0, 0, 10));
  EXPECT_FALSE(held.is_done());
  const auto received = server.Received();
  ASSERT_EQ(received.size(), sent + 2);
  EXPECT_NE(received[sent].connection, received[sent + 1].connection);
  server.Stop();  // the held client sees the connection end
  EXPECT_THROW(held.get(), web::http::http_exception);
}

TEST(HttpBehaviour, ServesLargeGeneratedBodies) {
  LoopbackServer server;
  // The 5 extra bytes make 25165829, an odd size that does not end on a block boundary.
  constexpr std::size_t kSize = 24 * 1024 * 1024 + 5;
  auto client = MakeClient(server.Url());
  const auto started = Clock::now();
  auto response = Get(client, "/bytes?n=" + std::to_string(kSize) + "&seed=9").get();
  EXPECT_EQ(HeaderOf(response, "Content-Length"), std::to_string(kSize));
  const std::string body = BodyOf(response);
  // The time is taken before the expected bytes are generated, so that work does not count against
  // the limit.
  const auto took = Clock::now() - started;
  ASSERT_EQ(body.size(), kSize);
  EXPECT_TRUE(body == DeterministicBytes(9, 0, kSize));
  EXPECT_LT(took, 20s);
}

TEST(HttpBehaviour, TricklesWithPauses) {
  LoopbackServer server;
  Reply slow;
  slow.body = "0123456789";
  slow.trickleChunk = 2;
  slow.trickleDelay = 60ms;
  server.Route("/slow", Always(slow));
  auto client = MakeClient(server.Url());
  const auto started = Clock::now();
  EXPECT_EQ(BodyOf(Get(client, "/slow").get()), "0123456789");
  EXPECT_GE(Clock::now() - started, 4 * 60ms);  // four pauses between five pieces
}

TEST(HttpBehaviour, StalledReplyEndsPromptlyWhenTheServerGoes) {
  auto server = std::make_unique<LoopbackServer>();
  Reply stall;
  stall.body = std::string(1000, 'x');
  stall.stallAfter = 10;
  server->Route("/stall", Always(stall));
  auto client = MakeClient(server->Url());
  // get() returns once the head is there, even though just 10 of the 1000 body bytes will ever
  // come.
  auto response = Get(client, "/stall").get();  // the head has come
  EXPECT_EQ(HeaderOf(response, "Content-Length"), "1000");
  auto body = response.extract_vector();
  // The promise is shared because a continuation may need to be copyable and std::promise can only
  // be moved.
  auto bodyEnded = std::make_shared<std::promise<void>>();
  auto ended = bodyEnded->get_future();
  // Taking the task instead of its value makes the continuation run when the body fails too.
  auto observed = body.then(
      [bodyEnded](const pplx::task<std::vector<unsigned char>>&) { bodyEnded->set_value(); });
  // The stalled body does not end while the server stays.
  EXPECT_EQ(ended.wait_for(100ms), std::future_status::timeout);

  const auto started = Clock::now();
  // The destructor must end the stalled connection itself, without waiting for the other 990
  // bytes.
  server.reset();
  EXPECT_LT(Clock::now() - started, 1s);
  EXPECT_PRED1(IsBrokenOff, EndOf(body, 1000));
  observed.wait();
}

TEST(HttpBehaviour, HeldRequestSeesTheClientGo) {
  LoopbackServer server;
  Reply hold;
  hold.hold = true;
  server.Route("/hold", Always(hold));
  {
    // No reply ever comes, so the request has to fail on the client's side. The block then
    // destroys the client, and the server must drop the connection although its reply is still on
    // hold.
    auto client = MakeClient(server.Url(), 300ms);
    EXPECT_THROW(Get(client, "/hold").get(), web::http::http_exception);
  }
  EXPECT_EQ(server.Received().size(), 1u);
  EXPECT_TRUE(server.WaitForOpenConnections(0, 5s));
}

TEST(HttpBehaviour, ResetAndShortBodiesBreakOff) {
  LoopbackServer server;
  Reply reset;
  reset.body = std::string(100000, 'r');
  reset.resetAfter = 5000;
  server.Route("/reset", Always(reset));
  Reply shortBody;
  shortBody.body = std::string(1000, 's');
  // The head promises 2000 bytes and the body has 1000, so the connection ends halfway.
  shortBody.announcedLength = 2000;
  server.Route("/short", Always(shortBody));
  const struct {
    const char* path;
    std::size_t announced;
  } cases[] = {{"/reset", 100000}, {"/short", 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto client = MakeClient(server.Url());
    // The head arrives intact, so get() succeeds and the break shows in the body. EndOf is given
    // the announced length, which tells a short body from a whole one when the client reports no
    // error.
    EXPECT_PRED1(IsBrokenOff, EndOf(Get(client, c.path).get().extract_vector(), c.announced));
  }
  EXPECT_TRUE(server.WaitForOpenConnections(0, 5s));
}

TEST(HttpBehaviour, ListensOnAGivenPortAndWaitsUntilStopped) {
  std::uint16_t port = 0;
  { port = LoopbackServer().Port(); }
  LoopbackServer server(LoopbackServer::Scheme::Http, port);
  EXPECT_EQ(server.Port(), port);
  EXPECT_EQ(server.Url("/echo"), "http://127.0.0.1:" + std::to_string(port) + "/echo");
  EXPECT_EQ(Get(MakeClient(server.Url()), "/echo").get().status_code(), 200);
  std::atomic<bool> stopping{false};
  std::thread stopper([&] {
    // The server still serves while the test's thread waits on it.
    EXPECT_EQ(Get(MakeClient(server.Url()), "/echo").get().status_code(), 200);
    // The flag is set before Stop, so it must be true by the time Stop lets Wait return. The other
    // order could fail by chance.
    stopping = true;
    server.Stop();
  });
  server.Wait();
  EXPECT_TRUE(stopping);  // Wait returned only once the other thread stopped the server
  // The thread uses server and stopping by reference, so it has to finish before they go out of
  // scope.
  stopper.join();
  EXPECT_EQ(server.OpenConnections(), 0u);
}

}  // namespace
}  // namespace fetchling::testing
