// Compressed bodies from a server that cannot be trusted: one cut short is an error that replaces
// nothing, one that expands past the text limit stops there, and a resumed download asks for no
// compression (a range of compressed bytes cannot be appended to decoded ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fusion_host/system.hpp"
#include "query/compressed_text.hpp"
#include "query/query_game.hpp"
#include "server/deterministic_bytes.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::Compressed;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;
using fetchling_test::ReadFile;

// Text that compresses to about a third, as game data does.
const std::string kText = [] {
  std::string text;
  // The product is at most 39999 * 7919, about 317 million, and fits an int. The factor and the
  // modulus share no divisor, so the 40000 numbers all differ: 0, 7919, 15838 and so on, with 2944
  // at i = 13.
  for (int i = 0; i < 40000; ++i) text += "player " + std::to_string(i * 7919 % 100003) + "\n";
  return text;
}();

// Labels the body as gzip but does not compress it: callers pass bytes that are compressed
// already, whole or cut.
Reply GzipReply(std::string body, Reply::Framing framing = Reply::Framing::ContentLength) {
  Reply reply;
  reply.body = std::move(body);
  reply.framing = framing;
  reply.extraHeaders = {{"Content-Encoding", "gzip"}};
  return reply;
}

// Runs three framings, each kept as text and downloaded. With the length of the half body as its
// Content-Length, the message looks complete to HTTP, so only the decoder can notice that the
// compressed data stops early.
TEST(CompressedBodies, OneCutShortFailsAndReplacesNothing) {
  const std::string whole = Compressed("gzip", kText);
  // Half of the stream lacks the end of the data and the gzip trailer with its checksum and
  // length, although everything before the cut decodes normally.
  const std::string half = whole.substr(0, whole.size() / 2);
  const struct {
    const char* what;
    Reply reply;
  } cases[] = {
      {"with a length that counts only what is sent", GzipReply(half)},
      {"in chunks", GzipReply(half, Reply::Framing::Chunked)},
      {"ended by the connection", GzipReply(half, Reply::Framing::CloseDelimited)},
  };
  for (const auto& c : cases) {
    for (const bool toFile : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (toFile ? ", to a file" : ", as text"));
      LoopbackServer server;
      server.Route("/data", fetchling::testing::Always(c.reply));
      fetchling_test::TempFolder folder;
      const std::filesystem::path target = folder.Path() / "data.txt";
      // The unnamed stream is destroyed at the end of the statement, so the old content is written
      // and the file closed before the query starts.
      std::ofstream(target, std::ios::binary) << "the good file";
      QueryGame game;
      game.Object().Action(fetchling_test::kAcceptCompressed, {});
      if (toFile) game.DownloadTo(target.string());
      game.Run(u"GET", server.Url("/data"), u"data");
      ASSERT_TRUE(game.RunUntilNoQueryRuns());
      // Comparing the whole list also rules out a second error for the same failure.
      EXPECT_EQ(game.errors,
                (std::vector<ErrorEvent>{
                    {u"The compressed response body is incomplete.", fetchling_test::kRunning}}));
      EXPECT_TRUE(game.completed.empty());
      EXPECT_EQ(ReadFile(target), "the good file");
    }
  }
}

TEST(CompressedBodies, WholeOnesCompleteInEveryFraming) {
  const std::string whole = Compressed("gzip", kText);
  for (const Reply::Framing framing :
       {Reply::Framing::ContentLength, Reply::Framing::Chunked, Reply::Framing::CloseDelimited}) {
    SCOPED_TRACE(static_cast<int>(framing));
    LoopbackServer server;
    Reply reply = GzipReply(whole, framing);
    reply.trickleChunk = 1000;  // many small pieces, each decoded as it comes
    server.Route("/data", fetchling::testing::Always(reply));
    QueryGame game;
    game.Object().Action(fetchling_test::kAcceptCompressed, {});
    game.Run(u"GET", server.Url("/data"), u"data");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_TRUE(game.errors.empty());
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two texts of about half a
    // megabyte each.
    EXPECT_TRUE(game.Text(fetchling_test::kResponseContent) == fetchling_test::Wide(kText));
  }
}

TEST(CompressedBodies, TheTextLimitCountsDecodedBytes) {
  constexpr std::uint64_t kLimit = 1024 * 1024;
  // Lowers the limit to 1 MiB until the test ends. The decoded body is 64 times that.
  const fusion_host::ScopedTestSetting limit("textResponseLimit", kLimit);
  // 64 MiB of zeros: about 64 KiB on the wire, far below the limit.
  const std::string bomb = Compressed("gzip", std::string(64u * 1024 * 1024, '\0'));
  // Guards the point of the test: if the compressed body were itself above the limit, a count of
  // the bytes on the wire would give the same error.
  ASSERT_LT(bomb.size(), kLimit);
  LoopbackServer server;
  Reply reply = GzipReply(bomb);
  reply.contentType = "application/octet-stream";
  server.Route("/bomb", fetchling::testing::Always(reply));

  QueryGame game;
  game.Object().Action(fetchling_test::kAcceptCompressed, {});
  game.Run(u"GET", server.Url("/bomb"), u"bomb");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // The message states the limit in force, 1024 * 1024 = 1048576, so it has to change along with
  // kLimit.
  EXPECT_EQ(game.errors,
            (std::vector<ErrorEvent>{
                {u"The response is larger than 1048576 bytes, the most that is kept as text. Set "
                 u"a download-to file path to receive it.",
                 fetchling_test::kRunning}}));

  // To a file, the limit does not apply and the whole body lands.
  fetchling_test::TempFolder folder;
  const std::filesystem::path target = folder.Path() / "bomb.bin";
  // The list keeps the first query's error, which would otherwise fail the check that the download
  // reports none.
  game.errors.clear();
  game.Object().Action(fetchling_test::kAcceptCompressed, {});
  game.DownloadTo(target.string());
  game.Run(u"GET", server.Url("/bomb"), u"file");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.errors.empty());
  // The decoded size, 67108864 bytes, and not the roughly 64 KiB that were sent.
  EXPECT_EQ(std::filesystem::file_size(target), 64u * 1024 * 1024);
}

// Both options are set on the same query, and resuming has to win over accepting compression.
TEST(CompressedBodies, AResumedDownloadAsksForNoCompression) {
  LoopbackServer server;
  const std::string file = fetchling::testing::DeterministicBytes(9, 0, 5000);
  server.Route("/file", [&file](const ReceivedRequest& request) {
    Reply reply;
    reply.contentType = "application/octet-stream";
    // Answers by this header alone and does not look at the range asked for. A query that offers
    // compression gets the whole file as gzip, which shows up in the checks below; any other gets
    // bytes 1000 to 4999, the 4000 that the part lacks.
    if (request.headers.count("accept-encoding") != 0) {
      reply.body = Compressed("gzip", file);
      reply.extraHeaders = {{"Content-Encoding", "gzip"}};
    } else {
      reply.status = 206;
      reply.body = file.substr(1000);
      reply.extraHeaders = {{"Content-Range", "bytes 1000-4999/5000"}};
    }
    return reply;
  });
  fetchling_test::TempFolder folder;
  const std::filesystem::path target = folder.Path() / "file.bin";
  // What an earlier download would have left: the first 1000 bytes, under the target's name with
  // ".part" added. With the 4000 from the server they make up the 5000 of the file.
  std::ofstream(folder.Path() / "file.bin.part", std::ios::binary) << file.substr(0, 1000);
  QueryGame game;
  game.Object().Action(fetchling_test::kAcceptCompressed, {});
  game.Object().Action(fetchling_test::kResumeDownload, {});
  game.DownloadTo(target.string());
  game.Run(u"GET", server.Url("/file"), u"file");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.errors.empty());
  // An ASSERT, because the next check indexes the first request. It also shows that the download
  // was continued in one request, with no second attempt.
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].headers.count("accept-encoding"), 0u);
  EXPECT_TRUE(ReadFile(target) == file);
}

}  // namespace
