// `fetchling serve`: the loopback server as a program of its own, used by `fetchling run`.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "server/deterministic_bytes.hpp"
#include "server/received_request.hpp"
#include "support/temp_folder.hpp"
#include "tools/tool_process.hpp"

namespace fetchling_test {
namespace {

TEST(Serve, AnswersQueriesUntilAskedToStop) {
  ToolProcess serve({"serve", "--port", "0"});
  const std::optional<std::string> address = serve.FirstLine();
  ASSERT_TRUE(address);
  ASSERT_EQ(address->rfind("http://127.0.0.1:", 0), 0u) << *address;

  // The address is put before a path, as the examples do with ${SERVER}/echo.
  const ToolOutcome echo =
      RunTool({"run", "PUT", *address + "/echo", "--body", "hi", "--fps", "1000"});
  ASSERT_EQ(echo.status, 0) << echo.err;
  const fetchling::testing::ReceivedRequest request = fetchling::testing::ParseEcho(echo.out);
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.target, "/echo");
  EXPECT_EQ(request.body, "hi");

  // /mirror sends the body back, for a game to read the JSON it sent.
  const ToolOutcome mirrored =
      RunTool({"run", "POST", *address + "/mirror", "--body", R"({"scores": [{"name": "Ada"}]})",
               "--content-type", "application/json", "--json", "scores[0].name", "--json", "scores",
               "--fps", "1000"});
  ASSERT_EQ(mirrored.status, 0) << mirrored.err;
  EXPECT_EQ(mirrored.out, "Ada\n[{\"name\":\"Ada\"}]\n");

  // /login sets two cookies, each on a line of its own; /whoami reads the session back from a
  // Cookie header, and /cookies answers with it.
  const ToolOutcome login = RunTool({"run", "-i", *address + "/login?user=zoe", "--fps", "1000"});
  ASSERT_EQ(login.status, 0) << login.err;
  EXPECT_NE(login.out.find("Set-Cookie: SID=eoz; Path=/; HttpOnly\r\n"
                           "Set-Cookie: theme=dark; Path=/; Max-Age=31536000\r\n"),
            std::string::npos)
      << login.out;
  const ToolOutcome known =
      RunTool({"run", *address + "/whoami", "--header", "Cookie: a=1; SID=eoz", "--fps", "1000"});
  EXPECT_EQ(known.out, "You are zoe.\n");
  const ToolOutcome unknown = RunTool({"run", "-i", *address + "/whoami", "--fps", "1000"});
  EXPECT_EQ(unknown.out.rfind("HTTP 401 Unauthorized\r\n", 0), 0u) << unknown.out;
  const ToolOutcome cookies =
      RunTool({"run", *address + "/cookies", "--header", "Cookie: a=1; b=2", "--fps", "1000"});
  EXPECT_EQ(cookies.out, "a=1; b=2");

  // The object completes a 404 as it does a 200; the server's stderr is where it shows.
  const ToolOutcome lost = RunTool({"run", *address + "//echo", "--fps", "1000"});
  EXPECT_EQ(lost.status, 0) << lost.err;
  EXPECT_EQ(lost.out, "no route for //echo\n");

  TempFolder folder;
  const std::filesystem::path file = folder.Path() / "slow.bin";
  const ToolOutcome slow = RunTool({"run", *address + "/slow?n=5000&seed=3&chunk=1000&ms=1",
                                    "--download", file.string(), "--fps", "1000"});
  ASSERT_EQ(slow.status, 0) << slow.err;
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) ==
              fetchling::testing::DeterministicBytes(3, 0, 5000));

  // /versioned has an ETag of its own per version and answers 304 when asked with it.
  const std::filesystem::path patch = folder.Path() / "patch.bin";
  const struct {
    const char* version;
    std::string out;
  } downloads[] = {
      {"1", "saved 4000 bytes to " + patch.string() + "\n"},
      {"1", "not modified: kept " + patch.string() + "\n"},
      {"2", "saved 4000 bytes to " + patch.string() + "\n"},
  };
  for (const auto& download : downloads) {
    const ToolOutcome got =
        RunTool({"run", *address + "/versioned?n=4000&seed=5&v=" + download.version, "--download",
                 patch.string(), "--only-if-changed", "--fps", "1000"});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, download.out);
  }
  std::ifstream patched(patch, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(patched), {}) ==
              fetchling::testing::DeterministicBytes(5 + 2, 0, 4000))
      << "version 2";

  serve.RequestStop();
  const ToolOutcome stopped = serve.Finish();
  EXPECT_EQ(stopped.status, 0);
  EXPECT_EQ(stopped.err, std::string("fetchling serve: no route for GET //echo (404)\n") +
                             "fetchling serve: stopped by " + kStopRequestName + "\n");
}

// /flaky fails its first requests, each address counted on its own; `run --retry` tries again.
TEST(Serve, FlakyFailsItsFirstRequestsAndRunRetries) {
  ToolProcess serve({"serve", "--port", "0"});
  const std::optional<std::string> address = serve.FirstLine();
  ASSERT_TRUE(address);
  const std::string refusedWait =
      "error: The wait before the first retry must be from 0 to 30000 milliseconds, not -5.\n"
      "  while: Setting the retries of the next query\nthe query was not run\n";
  // The server lives through all the cases and counts requests by address, so each case has a key
  // of its own, or none, to start from a fresh count. With fail=2 and two retries the third
  // request succeeds; with one retry the second failure is the answer, and the tool still exits
  // with 0. Without fail in the address only the first request fails.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"two 503s, then the answer",
       {"run", *address + "/flaky?fail=2", "--retry", "2", "--retry-wait", "10"},
       0,
       "ok on request 3\n",
       ""},
      {"tries run out: the 503 is the answer",
       {"run", *address + "/flaky?fail=2&key=b", "--retry", "1", "--retry-wait", "10"},
       0,
       "failing request 2 of 2 with 503\n",
       ""},
      {"a POST is not sent again",
       {"run", "POST", *address + "/flaky?key=c", "--retry", "3", "--retry-wait", "10"},
       0,
       "failing request 1 of 1 with 503\n",
       ""},
      {"unless asked",
       {"run", "POST", *address + "/flaky?key=d", "--retry", "3", "--retry-wait", "10",
        "--retry-any-method"},
       0,
       "ok on request 2\n",
       ""},
      {"too many retries",
       {"run", *address + "/flaky?key=e", "--retry", "101"},
       1,
       "",
       "error: The number of retries must be from 0 to 100, not 101.\n"
       "  while: Setting the retries of the next query\nthe query was not run\n"},
      {"a negative wait",
       {"run", *address + "/flaky?key=f", "--retry", "1", "--retry-wait", "-5"},
       1,
       "",
       refusedWait},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--fps", "1000"});
    const ToolOutcome outcome = RunTool(args);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    // Compared in full: an answer that comes after retries, or a last 503, must leave stderr
    // empty.
    EXPECT_EQ(outcome.err, c.err);
  }
  serve.RequestStop();
  EXPECT_EQ(serve.Finish().status, 0);
}

// --file serves a file's bytes as they are, binary included (a CA's revocation list, say).
TEST(Serve, ServesAFileAtTheRouteGiven) {
  TempFolder folder;
  const std::filesystem::path file = folder.Path() / "list.bin";
  // The length is given because the text holds a zero byte, at which a plain conversion would stop
  // after 4 characters. It counts "list" as 4, then the zero, CR, LF and 0xFF, 8 in all.
  const std::string bytes("list\0\r\n\xff", 8);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the server is started with it.
  std::ofstream(file, std::ios::binary) << bytes;
  // The option's value is the route, an equals sign and the path of the file to serve.
  ToolProcess serve({"serve", "--port", "0", "--file", "/lists/ca.crl=" + file.string()});
  const std::optional<std::string> address = serve.FirstLine();
  ASSERT_TRUE(address);

  const std::filesystem::path copy = folder.Path() / "copy.bin";
  const ToolOutcome fetched =
      RunTool({"run", *address + "/lists/ca.crl", "--download", copy.string(), "--fps", "1000"});
  ASSERT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_EQ(ReadFile(copy), bytes);
  serve.RequestStop();
  EXPECT_EQ(serve.Finish().status, 0);
}

// --proxy runs a forward proxy beside the server, whose address is the second line; `run` goes
// through it with --proxy, and its notes say what it answered, never the credentials themselves.
TEST(Serve, ProxiesToItselfWithCredentials) {
  ToolProcess serve(
      {"serve", "--port", "0", "--proxy", "--proxy-user", "ada", "--proxy-password", "s3cret"});
  const std::optional<std::string> address = serve.FirstLine();
  const std::optional<std::string> proxy = serve.Line(1);
  ASSERT_TRUE(address && proxy);
  ASSERT_EQ(proxy->rfind("http://127.0.0.1:", 0), 0u) << *proxy;
  // The server by the name localhost: Wine's WinHTTP writes a request to a proxy in absolute form
  // only when the proxy's host name differs from the server's.
  const std::string echo = "http://localhost" + address->substr(address->rfind(':')) + "/echo";

  const ToolOutcome through = RunTool({"run", echo, "--proxy", *proxy, "--proxy-user", "ada",
                                       "--proxy-password", "s3cret", "--fps", "1000"});
  ASSERT_EQ(through.status, 0) << through.err;
  const fetchling::testing::ReceivedRequest request = fetchling::testing::ParseEcho(through.out);
  EXPECT_EQ(request.target, "/echo");
  EXPECT_EQ(request.headers.count("proxy-authorization"), 0u);

  const ToolOutcome refused = RunTool({"run", echo, "--proxy", *proxy, "--proxy-user", "ada",
                                       "--proxy-password", "wrong", "--fps", "1000"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "error: The proxy refused the query: it asks for a user name and password (407 Proxy "
            "Authentication Required), and none were given or they were refused.\n"
            "  while: Running a query\n");

  serve.RequestStop();
  const ToolOutcome stopped = serve.Finish();
  EXPECT_EQ(stopped.status, 0);
  // WinHTTP sends credentials only once the proxy has asked for them: its first asks are left out.
  std::string notes = stopped.err;
  for (std::size_t at; (at = notes.find("GET " + echo + " (407)\n")) != std::string::npos;)
    notes.erase(notes.rfind('\n', at) + 1, notes.find('\n', at) - notes.rfind('\n', at));
  EXPECT_EQ(notes, "fetchling serve: proxy: GET " + echo + " (200, with credentials)\n" +
                       "fetchling serve: proxy: GET " + echo + " (407, with credentials)\n" +
                       "fetchling serve: stopped by " + kStopRequestName + "\n");
  EXPECT_EQ(stopped.err.find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace fetchling_test
