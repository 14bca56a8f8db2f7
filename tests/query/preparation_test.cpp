// Preparing a request: what the server receives for POST parameters and for bodies from text, a
// file and memory, and the refusals of the preparation actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fusion_host/game_memory.hpp"
#include "platform/pipes_and_devices.hpp"
#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

// Each test prepares a request through QueryGame and compares what the loopback server received
// with the errors the game was told. A refused preparation does not stop the query: it still runs
// with whatever was accepted before, so the refusal tests that send a query check both the error
// and the body. RunAndReceive does the run and returns the latest request. Where no query is sent,
// as for download paths, the game is just run on until its errors have arrived.
constexpr char16_t kBodyAlreadySet[] = u"The next request's body content has already been set.";

// Runs the prepared query on the server's echo route and gives what the server received.
ReceivedRequest RunAndReceive(QueryGame& game, LoopbackServer& server,
                              std::u16string method = u"POST") {
  game.Run(std::move(method), server.Url("/echo"), u"q");
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  // The list grows with each query of a game, so this helper works for a game's first query only;
  // a second call would find two names.
  EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"q"}))
      << testing::PrintToString(game.errors);
  const std::vector<ReceivedRequest> received = server.Received();
  // A function that returns a value cannot use ASSERT, and back() on an empty list is undefined.
  // GoogleTest reports the exception as a failure of the test.
  if (received.empty()) throw std::runtime_error("the server received nothing");
  return received.back();
}

// Binary mode, as the bodies hold line ends that must reach the server unchanged.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Preparation, PostParametersAreSentAsAFormBodyInKeyOrderWhateverTheMethod) {
  for (const std::u16string method : {u"POST", u"GET"}) {
    SCOPED_TRACE(fetchling_test::Narrow(method));
    LoopbackServer server;
    QueryGame game;
    // Added as b, then a, while the body below has a first.
    game.AddItem(u"b", u"2");
    game.AddItem(u"a", u"1");
    const ReceivedRequest request = RunAndReceive(game, server, method);
    EXPECT_EQ(request.method, fetchling_test::Narrow(method));
    EXPECT_EQ(request.target, "/echo") << "parameters never go into the address";
    EXPECT_EQ(request.body, "a=1&b=2");
    EXPECT_EQ(request.headers.at("content-type"),
              "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_TRUE(game.errors.empty());
    // "A" finds the parameter stored as "a". The type read next comes without the charset that the
    // header carried.
    EXPECT_EQ(game.Text(fetchling_test::kRequestParam, {std::u16string(u"A")}), u"1");
    EXPECT_EQ(game.Text(fetchling_test::kRequestContentType), u"application/x-www-form-urlencoded");
  }
}

TEST(Preparation, KeysAreLowerCasedAndDuplicatesNeedTheProperty) {
  {
    LoopbackServer server;
    QueryGame game;
    game.AddItem(u"UserName", u"x");
    game.AddItem(u"USERNAME", u"y");
    // The refused second pair leaves the first one's value in place.
    EXPECT_EQ(RunAndReceive(game, server).body, "username=x");
    EXPECT_EQ(game.errors,
              (std::vector<ErrorEvent>{{u"A parameter with that key already exists. You can enable "
                                        u"duplicate POST keys in the object properties (bad "
                                        u"practice).",
                                        u"Adding query item without encode"}}));
  }
  {
    LoopbackServer server;
    QueryGame game({fetchling_test::kPermitDuplicatePostParams});
    game.AddItem(u"UserName", u"x");
    // The space becomes %20 while the key is just lower-cased, so it joins the pair above under
    // "username".
    game.AddEncodedItem(u"USERNAME", u"y z");
    // An empty value is kept and sent as "a=". Added last, it still comes first in the body.
    game.AddItem(u"a", u"");
    EXPECT_EQ(RunAndReceive(game, server).body, "a=&username=x&username=y%20z")
        << "pairs of one key stay in the order added";
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(game.Text(fetchling_test::kRequestParam, {std::u16string(u"username")}), u"x");
    EXPECT_EQ(game.Text(fetchling_test::kRequestParam, {std::u16string(u"nokey")}), u"<missing>");
    EXPECT_TRUE(game.errors.empty()) << "a missing parameter is no error";
  }
}

TEST(Preparation, OnlyTheEncodingActionEncodesAndOnlyTheValue) {
  LoopbackServer server;
  QueryGame game;
  game.AddEncodedItem(u"k", u"a b&c");
  // The space becomes %20 and the ampersand %26; the equals sign between key and value is left as
  // it is.
  EXPECT_EQ(RunAndReceive(game, server).body, "k=a%20b%26c");
  EXPECT_EQ(game.Text(fetchling_test::kRequestParam, {std::u16string(u"k")}), u"a%20b%26c");

  // The key can be added again without a duplicate error, as the query before has used up its
  // parameters. The raw value is accepted here and refused only when the query runs.
  game.AddItem(u"k", u"a b&c");
  game.Run(u"POST", server.Url("/echo"), u"unencoded");
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{
                             {u"Something went wrong with concating/encoding the POST parameters. "
                              u"Query aborted.",
                              u"Running a query"}}));
  EXPECT_EQ(server.Received().size(), 1u) << "the refused query sent nothing";
}

TEST(Preparation, PostParametersAndOneBodyExcludeEachOther) {
  fetchling_test::TempFolder folder;
  const std::string file = folder.Path().string() + "/body.txt";
  WriteFile(file, "file body");
  // The steps below refer to this memory and to the file path, so both have to outlive the loop.
  const fusion_host::GameMemory memory("mem");
  using Step = std::function<void(QueryGame&)>;
  const Step post = [](QueryGame& game) { game.AddItem(u"k", u"v"); };
  const Step text = [](QueryGame& game) { game.SetBodyText(u"text", u"text/plain"); };
  const Step fromFile = [&](QueryGame& game) { game.SetBodyFile(file, u"text/plain"); };
  const Step fromMemory = [&](QueryGame& game) {
    game.SetBodyMemory(memory.Address(), memory.Size(), u"text/plain");
  };
  const struct {
    const char* what;
    // The first is accepted and the second refused.
    Step first, second;
    // The action named in the error. The message is the same for all the cases, so this tells
    // which step was refused.
    const char16_t* action;
    const char* sent;
  } cases[] = {
      {"text after a parameter", post, text, u"Setting content body from text", "k=v"},
      {"file after a parameter", post, fromFile, u"Setting content body from file", "k=v"},
      {"memory after a parameter", post, fromMemory, u"Setting content body from memory", "k=v"},
      {"parameter after a text", text, post, u"Adding query item without encode", "text"},
      {"file after a text", text, fromFile, u"Setting content body from file", "text"},
      {"text after a file", fromFile, text, u"Setting content body from text", "file body"},
      {"memory after a memory", fromMemory, fromMemory, u"Setting content body from memory", "mem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    QueryGame game;
    c.first(game);
    c.second(game);
    EXPECT_EQ(RunAndReceive(game, server).body, c.sent) << "the refused action changed nothing";
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{kBodyAlreadySet, c.action}}));
  }
}

TEST(Preparation, TextBodyIsSentAsUtf8AndCountedInCodeUnits) {
  LoopbackServer server;
  server.Route("/hold", [](const ReceivedRequest&) {
    fetchling::testing::Reply reply;
    // The answer is held back, so the query is still running while its upload figures are read.
    reply.hold = true;
    return reply;
  });
  QueryGame game;
  game.SetBodyText(u"h\u00e9llo", u"");
  game.Run(u"PUT", server.Url("/hold"), u"held");
  // Received().front() needs a request to be there, and Run does not wait for one.
  ASSERT_TRUE(server.WaitForRequests(1, fetchling_test::kGenerous));
  const ReceivedRequest request = server.Received().front();
  // Five characters become six bytes, as the accented e takes two in UTF-8. The blank type is sent
  // as plain text with its charset.
  EXPECT_EQ(request.body, "h\xc3\xa9llo");
  EXPECT_EQ(request.headers.at("content-type"), "text/plain; charset=utf-8");
  // 6 bytes went out against a total of 5 code units.
  ASSERT_TRUE(game.RunUntil([&] {
    return game.Integer(fetchling_test::kRunningNumBytesUploaded, {std::u16string()}) == 6;
  }));
  // 6 bytes of 5 units make 120 percent; the figure is not capped at 100.
  EXPECT_FLOAT_EQ(game.Number(fetchling_test::kRunningPercentUploaded, {std::u16string()}), 120.0f);
  EXPECT_EQ(game.Integer(fetchling_test::kRunningUploadingQueries, {std::u16string()}), 0);
  // The held answer would otherwise keep the query running, and the wait below could not succeed.
  game.Cancel(u"", 0);
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
}

TEST(Preparation, FileBodyIsSentByteForByteWithTheGuessedType) {
  fetchling_test::TempFolder folder;
  // The extension is in capitals, so the guess has to ignore case.
  const std::string file = folder.Path().string() + "/photo.PNG";
  // The length is given because the bytes include two zeros, where a plain C string would end. The
  // content-length below is the same 18.
  const std::string bytes("\x89PNG\r\n\x1a\n\0\0\xff binary", 18);
  WriteFile(file, bytes);
  LoopbackServer server;
  QueryGame game;
  // False before any query has run, and true after this one.
  EXPECT_FALSE(game.Condition(fetchling_test::kLastQueryHadFileUpload));
  game.SetBodyFile(file, u"");
  const ReceivedRequest request = RunAndReceive(game, server);
  EXPECT_EQ(request.body, bytes);
  EXPECT_EQ(request.headers.at("content-type"), "image/png");
  EXPECT_EQ(request.headers.at("content-length"), "18");
  EXPECT_TRUE(game.Condition(fetchling_test::kLastQueryHadFileUpload));
  EXPECT_EQ(game.Text(fetchling_test::kRequestContentType), u"image/png");
  EXPECT_TRUE(game.errors.empty());
}

TEST(Preparation, FileBodyOfManyBlocksArrivesWhole) {
  fetchling_test::TempFolder folder;
  const std::string file = folder.Path().string() + "/large.bin";
  // Past several of the library's blocks and not a multiple of one; no byte repeats its
  // neighbour's place, so a block sent twice or skipped shows.
  std::string bytes(1000003, '\0');
  // Neighbours differ by 7 or 8. The first term alone would repeat after 256 bytes and make blocks
  // of such sizes look alike; the second shifts the pattern, for instance by 65 or 66 over 16384
  // bytes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  WriteFile(file, bytes);
  LoopbackServer server;
  QueryGame game;
  game.SetBodyFile(file, u"application/octet-stream");
  const ReceivedRequest request = RunAndReceive(game, server, u"PUT");
  EXPECT_EQ(request.headers.at("content-length"), std::to_string(bytes.size()));
  // Compared with EXPECT_TRUE so that a failure reports the length and not a million bytes.
  EXPECT_TRUE(request.body == bytes) << "received " << request.body.size() << " bytes";
}

TEST(Preparation, FileBodyRefusals) {
  fetchling_test::TempFolder folder;
  const std::string notes = folder.Path().string() + "/notes";
  // The name has no extension, so with a blank type there is nothing to guess from.
  WriteFile(notes, "x");
  const char16_t* const unreadable = u"An error occurred reading the file.";
  struct Case {
    std::string what;
    std::string path;
    std::u16string type;
    const char16_t* message;
  };
  std::vector<Case> cases = {
      {"no type and no extension", notes, u"",
       u"The next request's body MIME content type was blank and could not be guessed from the "
       u"file extension."},
      {"a missing file", folder.Path().string() + "/missing.txt", u"text/plain", unreadable},
      {"a folder", folder.Path().string(), u"text/plain", unreadable},
  };
  // A pipe with no writer, which would be waited on for ever, and devices without end.
  const fetchling_test::SpecialFiles special(folder);
  for (const std::string& path : special.Paths()) {
    cases.push_back({"special file " + path, path, u"text/plain", unreadable});
  }
  // This case is added only where the system offers such a file.
  if (const auto sizeless = fetchling_test::SizelessFile()) {
    cases.push_back({"a system file without a size", *sizeless, u"text/plain", unreadable});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    QueryGame game;
    game.SetBodyFile(c.path, c.type);
    // The query completes with an empty body, so a refused file does not fail it.
    EXPECT_EQ(RunAndReceive(game, server).body, "") << "nothing was stored";
    EXPECT_EQ(game.errors,
              (std::vector<ErrorEvent>{{c.message, u"Setting content body from file"}}));
  }
}

TEST(Preparation, MemoryBodyIsACopyTakenAtOnce) {
  LoopbackServer server;
  QueryGame game;
  auto memory = std::make_unique<fusion_host::GameMemory>(std::string("bin\0ary", 7));
  game.SetBodyMemory(memory->Address(), memory->Size(), u"");
  // Changed after the action and before the query runs. A body that still pointed at this memory
  // would arrive with an X in front.
  memory->Bytes()[0] = 'X';
  memory.reset();  // the game frees its memory
  const ReceivedRequest request = RunAndReceive(game, server);
  EXPECT_EQ(request.body, std::string("bin\0ary", 7));
  // at() throws for a header that is not there, so this also shows the entry exists, with an empty
  // value.
  EXPECT_EQ(request.headers.at("content-type"), "") << "no type was given, none is guessed";
  EXPECT_TRUE(game.errors.empty());
}

TEST(Preparation, MemoryBodyEdges) {
  {
    LoopbackServer server;
    QueryGame game;
    // A null address is accepted when the size is 0, and the type given is still sent.
    game.SetBodyMemory(0, 0, u"application/x-empty");
    const ReceivedRequest request = RunAndReceive(game, server);
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.headers.at("content-type"), "application/x-empty");
  }
  {
    QueryGame game;
    // The same null address with a size of 5 is refused.
    game.SetBodyMemory(0, 5, u"text/plain");
    game.SetBodyMemory(4096, -1, u"text/plain");
    // No query was started; this lets the two errors arrive.
    EXPECT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors,
              (std::vector<ErrorEvent>{
                  {u"Received error number #22 while copying from the memory.",
                   u"Setting content body from memory"},
                  {u"The memory size -1 is negative.", u"Setting content body from memory"}}));
  }
}

TEST(Preparation, DownloadPathRefusals) {
  fetchling_test::TempFolder folder;
  const std::string readOnly = folder.Path().string() + "/read-only.bin";
  WriteFile(readOnly, "keep");
  namespace fs = std::filesystem;
  // Takes the write permission from everyone, which is what makes the path unwriteable. The last
  // step gives the owner's back.
  fs::permissions(readOnly,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  QueryGame game;
  game.DownloadTo("");
  game.DownloadTo(readOnly);
  // Accepted: the file need not exist yet, so no error is expected for it.
  game.DownloadTo(folder.Path().string() + "/new-file.bin");
  // Nothing but a regular file can be replaced by a download.
  const fetchling_test::SpecialFiles special(folder);
  std::vector<std::string> notFiles = special.Paths();
  notFiles.push_back(folder.Path().string());
  for (const std::string& notAFile : notFiles) game.DownloadTo(notAFile);
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  const std::u16string action = u"Setting download to file path";
  const ErrorEvent notWriteable{u"File path given is not writeable.", action};
  std::vector<ErrorEvent> expected{
      {u"Can't set download-to-file-path to blank. Use a valid path.", action}, notWriteable};
  // One error for each path that is no regular file, after the two for the blank and the read-only
  // path, in the order of the calls.
  expected.insert(expected.end(), notFiles.size(), notWriteable);
  EXPECT_EQ(game.errors, expected);
  // Windows removes no read-only file with its folder.
  fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
