// `fetchling run`: one query from the command line, printed as the object hands it over.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "server/loopback_server.hpp"
#include "support/temp_folder.hpp"
#include "tools/tool_process.hpp"

namespace fetchling_test {
namespace {

using fetchling_test::ReadFile;

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;

const char kFast[] = "1000";  // frames a second: the tests need not wait at a game's pace

TEST(Run, PostsTheParametersAndPrintsTheResponse) {
  LoopbackServer server;
  // The two options differ in encoding: the value of --param is sent as given, while
  // --param-encode has its reserved characters percent-encoded.
  const ToolOutcome outcome = RunTool({"run", "POST", server.Url("/echo"), "--param", "Name=Ada",
                                       "--param-encode", "motto=a b&c", "--fps", kFast});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // The /echo route answers with the request it received, so the tool's stdout can be parsed back
  // into what was sent.
  const ReceivedRequest echoed = fetchling::testing::ParseEcho(outcome.out);
  EXPECT_EQ(echoed.method, "POST");
  // "a b&c" becomes "a%20b%26c"; left unencoded, its '&' would have started another parameter.
  // "motto" comes before "name" although it was given second.
  EXPECT_EQ(echoed.body, "motto=a%20b%26c&name=Ada") << "keys lower-cased, sent in key order";
  // `at` throws when the header is missing, which fails the test just as a wrong value does.
  EXPECT_EQ(echoed.headers.at("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
}

TEST(Run, FieldsAndFileFieldsMakeAMultipartForm) {
  LoopbackServer server;
  TempFolder folder;
  // The ';' in the file name is deliberate: ';' also introduces the type and filename markers of
  // --file-field, so the tool must tell the two apart.
  const std::string path = folder.Write("a;b.sav", "SAVE").string();
  const ToolOutcome outcome =
      RunTool({"run", "POST", server.Url("/form"), "--field", "level=3", "--file-field",
               "save=" + path + ";type=application/x-save;filename=slot 1.sav", "--file-field",
               "plain=" + path, "--json", "parts", "--fps", kFast});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // Both file parts come from the same four bytes, so their size and hash agree and only the name
  // and type differ. Without markers, "plain" is sent under the file's own name and as
  // application/octet-stream. The text field has neither, which the server reports as null. The
  // last line break is not part of the JSON value.
  EXPECT_EQ(outcome.out,
            "[{\"name\":\"level\",\"filename\":null,\"type\":null,\"size\":1,\"fnv1a64\":"
            "\"af63ae4c86019e62\"},{\"name\":\"save\",\"filename\":\"slot 1.sav\",\"type\":"
            "\"application/x-save\",\"size\":4,\"fnv1a64\":\"1d825f2422e04828\"},{\"name\":"
            "\"plain\",\"filename\":\"a;b.sav\",\"type\":\"application/octet-stream\",\"size\":4,"
            "\"fnv1a64\":\"1d825f2422e04828\"}]\n")
      << "markers in either order; a ';' of the path's own stays";
}

TEST(Run, JsonPrintsTheValueAtEachPathOrSaysWhyNot) {
  LoopbackServer server;
  Reply page;
  // This body is not JSON, yet the second case reports its malformed path and not the body. In
  // "a..b" the third character is the second '.', where a name should start.
  page.body = "<html>";
  server.Route("/page", fetchling::testing::Always(page));
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"a", "The last response is not JSON: line 1, column 1: expected a value."},
      {"a..b", "The JSON path \"a..b\" is not valid at character 3: a name must follow '.'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ToolOutcome outcome =
        RunTool({"run", server.Url("/page"), "--json", c.path, "--fps", kFast});
    EXPECT_EQ(outcome.status, 1);
    // The value is printed even when reading it failed, so stdout holds an empty line and the
    // reason goes to stderr.
    EXPECT_EQ(outcome.out, "\n") << "the empty value's line";
    EXPECT_EQ(outcome.err,
              "error: " + c.message + "\n  while: Reading JSON from the last response\n");
  }
}

TEST(Run, DownloadsToTheFileAndSaysWhere) {
  TempFolder folder;
  const std::filesystem::path path = folder.Path() / "level.bin";
  const std::string body = fetchling::testing::DeterministicBytes(7, 0, 300000);
  // Declared after `body` and so destroyed before it: the route below holds a reference to `body`,
  // which must outlive the server.
  LoopbackServer server;
  server.Route("/level", [&body](const ReceivedRequest&) {
    Reply reply;
    reply.body = body;
    return reply;
  });
  const ToolOutcome outcome = RunTool({"run", server.Url("/level"), "--download", path.string(),
                                       "--name", "level", "--fps", kFast});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // With --download, stdout gets this one line instead of the body, which goes to the file alone.
  EXPECT_EQ(outcome.out, "saved 300000 bytes to " + path.string() + "\n");
  EXPECT_EQ(outcome.err, "");
  // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 bytes of binary data
  // twice.
  EXPECT_TRUE(ReadFile(path) == body);
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].method, "GET") << "the default method";
}

// The added line end is for a person reading a terminal. On a pipe the bytes must stay exactly as
// the server sent them, as a program may be reading them.
TEST(Run, ABodyWithoutAFinalLineEndGetsOneOnATerminalOnly) {
  LoopbackServer server;
  Reply unended;
  unended.body = "score=7";
  server.Route("/unended", fetchling::testing::Always(unended));
  Reply ended;
  ended.body = "score=7\n";
  server.Route("/ended", fetchling::testing::Always(ended));
  const struct {
    const char* path;
    StdoutTo stdoutTo;
    std::string out;
  } cases[] = {
      {"/unended", StdoutTo::kTerminal, "score=7\n"},  // the prompt starts on a line of its own
      {"/unended", StdoutTo::kPipe, "score=7"},        // a pipe gets the body as it came
      {"/ended", StdoutTo::kTerminal, "score=7\n"},    // no blank line after a body's own end
  };
  for (const auto& c : cases) {
    // Windows has no terminal that passes bytes through to read back: only the pipe there.
    if (c.stdoutTo == StdoutTo::kTerminal && !kByteTerminals) continue;
    // /unended appears twice, so the trace names the terminal to tell the two cases apart.
    SCOPED_TRACE(std::string(c.path) + (c.stdoutTo == StdoutTo::kTerminal ? " on a terminal" : ""));
    const ToolOutcome outcome = RunTool({"run", server.Url(c.path), "--fps", kFast}, c.stdoutTo);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
}

// Status 1 stands for errors that the object reports, and 2 for a command line the tool itself
// rejects. In both, stdout stays empty.
TEST(Run, FailuresAreReportedOnStderrWithTheirStatus) {
  LoopbackServer server;
  Reply held;
  held.hold = true;
  server.Route("/hold", fetchling::testing::Always(held));
  // `err` is the expected start of stderr, not all of it: for wrong arguments the usage text goes
  // on after it.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;
    // Left empty for the cancelled query, whose request may or may not have arrived by the time it
    // is cancelled.
    std::optional<std::size_t> sent;  // requests the server received; not checked when racing
  } cases[] = {
      {"a method the object refuses",
       {"run", "FETCH", server.Url("/echo")},
       1,
       "error: The method you specified (FETCH) is not valid. It must be GET, POST, PUT, DELETE, "
       "HEAD, OPTIONS, TRACE, CONNECT, MERGE, or PATCH.\n  while: Running a query\n",
       0},
      {"a query cancelled before its answer",
       {"run", server.Url("/hold"), "--name", "held", "--cancel-after", "20"},
       1,
       "error: Operation canceled\n  while: Running a query\n",
       std::nullopt},
      {"a body file that cannot be read: the query is not run",
       {"run", "PUT", server.Url("/echo"), "--body-file", "/nonexistent/file.txt", "--content-type",
        "text/plain"},
       1,
       "error: An error occurred reading the file.\n  while: Setting content body from file\n"
       "the query was not run\n",
       0},
      {"a second body: the error of the action that refused it, nothing sent",
       {"run", "PUT", server.Url("/echo"), "--body", "a", "--body", "b"},
       1,
       "error: The next request's body content has already been set.\n  while: Setting content "
       "body from text\nthe query was not run\n",
       0},
      {"no address",
       {"run"},
       2,
       "fetchling run: give an address, and maybe a method before it\nusage: fetchling run ",
       0},
      {"an argument after the address, not taken for a method",
       {"run", server.Url("/echo"), "extra"},
       2,
       "fetchling run: unexpected argument 'extra' after the address\nusage: fetchling run ",
       0},
      {"a property the object lacks",
       {"run", server.Url("/echo"), "--property", "Fly"},
       2,
       "fetchling run: the object has no property 'Fly'\n",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    // Added at the end of a copy, since the cases are const. The case without an address still has
    // none: an option and its value do not count as one.
    args.insert(args.end(), {"--fps", kFast});
    // A request of the case before (a cancelled one) is recorded once its connection is read:
    // counted before, not in this case.
    ASSERT_TRUE(server.WaitForOpenConnections(0, fetchling_test::kToolBound));
    // The server's list grows over all the cases, so only the difference from this count belongs
    // to the present one.
    const std::size_t before = server.Received().size();
    const ToolOutcome outcome = RunTool(args);
    EXPECT_EQ(outcome.status, c.status);
    // Compares just the first `c.err.size()` characters; a shorter stderr gives a non-zero result
    // and fails.
    EXPECT_EQ(outcome.err.compare(0, c.err.size(), c.err), 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    if (c.sent) {
      EXPECT_EQ(server.Received().size() - before, *c.sent);
    }
  }
}

// Covers both spellings, -i and --include, once for a success and once for a response that is
// reported as an error.
TEST(Run, IncludePrintsTheStatusLineAndHeadersBeforeTheBody) {
  LoopbackServer server;
  Reply created;
  created.status = 201;
  created.body = "{\"id\": 7}";
  created.extraHeaders = {{"ETag", "\"v7\""}};
  server.Route("/scores", fetchling::testing::Always(created));
  Reply missing;
  missing.status = 404;
  missing.body = "gone";
  server.Route("/missing", fetchling::testing::Always(missing));

  const ToolOutcome outcome = RunTool({"run", "-i", server.Url("/scores"), "--fps", kFast});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // rfind with position 0 can only match at the very start, so this checks that the output begins
  // with the status line.
  EXPECT_EQ(outcome.out.rfind("HTTP 201 Created\r\n", 0), 0u) << outcome.out;
  // The line breaks on both sides show that the header stands complete on a line of its own.
  EXPECT_NE(outcome.out.find("\r\nETag: \"v7\"\r\n"), std::string::npos) << outcome.out;
  // The blank line that ends the headers, then the body, with nothing after it since stdout is a
  // pipe here.
  const std::string tail = "\r\n\r\n{\"id\": 7}";
  // Must stop the test: for a shorter output the subtraction below would wrap around and make
  // substr throw.
  ASSERT_GE(outcome.out.size(), tail.size());
  EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail);

  // The head of a response the game was told of as an error is still printed.
  const ToolOutcome failed = RunTool({"run", server.Url("/missing"), "--include", "--property",
                                      "Treat HTTP error statuses as errors", "--fps", kFast});
  // The property turns the 404 into an error and so into status 1; the error text goes to stderr
  // while the head still goes to stdout.
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out.rfind("HTTP 404 Not Found\r\n", 0), 0u) << failed.out;
  EXPECT_EQ(failed.err, "error: The server answered 404 Not Found.\n  while: Running a query\n");
}

// Runs each transfer option against the same server, then looks at the request of the first case
// and at the files the last one left. Keep those two cases in their places.
TEST(Run, TransferOptionsMapOntoTheActions) {
  TempFolder folder;
  LoopbackServer server;
  Reply held;
  held.hold = true;
  server.Route("/hold", fetchling::testing::Always(held));
  // The redirect leads to /echo in a single hop. With --max-redirects 1 the echo is printed, and
  // with 0 the 302 response itself is the result, which -i makes visible.
  Reply moved;
  moved.status = 302;
  moved.extraHeaders = {{"Location", "/echo"}};
  server.Route("/moved", fetchling::testing::Always(moved));
  const std::filesystem::path target = folder.Path() / "echo.txt";
  // `outStart` and `err` are beginnings, and an empty one matches any text. A case that must check
  // one of the streams has to give some text for it.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string outStart;
    std::string err;
  } cases[] = {
      {"a request header",
       {"run", server.Url("/echo"), "--header", "Authorization: Bearer t0k"},
       0,
       "GET /echo\n",
       ""},
      {"a header the object refuses: nothing is run",
       {"run", server.Url("/echo"), "--header", "Bad Name: x"},
       1,
       "",
       "error: The header name \"Bad Name\" is not valid: use letters, digits and "
       "!#$%&'*+-.^_`|~ only.\n  while: Adding a request header\nthe query was not run\n"},
      {"a default header",
       {"run", server.Url("/echo"), "--default-header", "Authorization: Bearer d"},
       0,
       "GET /echo\nauthorization: Bearer d\n",
       ""},
      {"a default header the object refuses: nothing is run",
       {"run", server.Url("/echo"), "--default-header", "Bad Name: x"},
       1,
       "",
       "error: The header name \"Bad Name\" is not valid: use letters, digits and "
       "!#$%&'*+-.^_`|~ only.\n  while: Setting a default request header\nthe query was not "
       "run\n"},
      {"a header without a colon",
       {"run", server.Url("/echo"), "--header", "Authorization"},
       2,
       "",
       "fetchling run: --header wants NAME:VALUE, not 'Authorization'\n"},
      {"a timeout",
       {"run", server.Url("/hold"), "--timeout", "1"},
       1,
       "",
       "error: The query timed out after waiting 1 second for the server.\n  while: Running a "
       "query\n"},
      {"no redirect followed",
       {"run", server.Url("/moved"), "--max-redirects", "0", "-i"},
       0,
       "HTTP 302 Found\r\n",
       ""},
      {"redirects followed",
       {"run", server.Url("/moved"), "--max-redirects", "1"},
       0,
       "GET /echo\n",
       ""},
      {"a compressed answer asked for",
       {"run", server.Url("/echo"), "--compressed"},
       0,
       "GET /echo\naccept-encoding: gzip",
       ""},
      {"a resumable download",
       {"run", server.Url("/echo"), "--download", target.string(), "--resume"},
       0,
       "saved ",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--fps", kFast});
    const ToolOutcome outcome = RunTool(args);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    // The header cases rely on what follows the echo's first line: request headers are listed
    // there under lower-cased names.
    EXPECT_EQ(outcome.out.rfind(c.outStart, 0), 0u) << outcome.out;
    EXPECT_EQ(outcome.err.compare(0, c.err.size(), c.err), 0) << outcome.err;
  }
  const std::vector<ReceivedRequest> received = server.Received();
  // Guards the read of the first entry below.
  ASSERT_FALSE(received.empty());
  // The first entry is the --header case, the first in the table, whose own expectation covers
  // only the first line of the echo. Putting another case before it would change which request is
  // read here.
  EXPECT_EQ(received[0].headers.at("authorization"), "Bearer t0k");
  EXPECT_TRUE(std::filesystem::exists(target));
  // The download is complete, so only the target may remain and no partial file next to it.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "echo.txt.part"));
}

}  // namespace
}  // namespace fetchling_test
