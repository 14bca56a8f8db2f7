// Resumable downloads: the body goes to TARGET.part, which an interrupted download leaves behind
// and the next resumable download continues with a range request. The target is replaced only by
// a whole file.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling_test::ReadFile;

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::kRunning;
using fetchling_test::QueryGame;

constexpr std::uint64_t kBlock = 256 * 1024;  // the most a download writes at once
// 5 * 262144 + 1000 = 1311720 bytes. The odd 1000 make the last write shorter than a block, so a
// tail that is never written out would be noticed.
const std::string kFile = fetchling::testing::DeterministicBytes(3, 0, 5 * kBlock + 1000);

// The stream is a temporary and closes at the end of the statement, so the bytes are in the file
// before a download looks at it. Binary mode keeps Windows from changing line ends. A file already
// there is replaced.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Serves kFile, honouring "Range: bytes=N-" unless told otherwise.
struct FileServer {
  bool honoursRange = true;
  std::optional<std::uint64_t> stallAfter;  // body bytes before the server sends no more
  // Bytes per piece, with a pause of 5 ms between pieces; 0 sends without pauses.
  std::size_t trickle = 0;

  // Being callable, a configured server can itself be given to `Route` as the handler. Header
  // names are looked up in lower case.
  Reply operator()(const ReceivedRequest& request) const {
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.stallAfter = stallAfter;
    reply.trickleChunk = trickle;
    if (trickle != 0) reply.trickleDelay = std::chrono::milliseconds(5);
    const auto range = request.headers.find("range");
    if (!honoursRange || range == request.headers.end()) {
      reply.body = kFile;
      return reply;
    }
    // For "bytes=450000-" the text after the six characters of "bytes=" is "450000-", and `stoull`
    // stops at the dash: 450000. Only this open-ended form is understood; an end after the dash
    // would be ignored.
    const std::uint64_t from = std::stoull(range->second.substr(std::string("bytes=").size()));
    const std::string total = std::to_string(kFile.size());
    if (from >= kFile.size()) {
      reply.status = 416;
      reply.extraHeaders = {{"Content-Range", "bytes */" + total}};
      return reply;
    }
    reply.status = 206;
    reply.body = kFile.substr(from);
    // The last position is inclusive, hence the - 1: from 450000 the header reads "bytes
    // 450000-1311719/1311720" and the body has 861720 bytes.
    reply.extraHeaders = {{"Content-Range", "bytes " + std::to_string(from) + "-" +
                                                std::to_string(kFile.size() - 1) + "/" + total}};
    return reply;
  }
};

// The outcome of one download, copied out because the server and the game end with
// `ResumeDownload`.
struct Resumed {
  std::vector<ErrorEvent> errors;
  std::vector<std::u16string> completed;
  std::optional<std::string> range;  // the Range header the server received
  std::int32_t size = 0;             // Response_SizeInBytes
};

// Runs one resumable download in a game of its own. Calling it twice on the same target thus
// resumes from what is on the disk, with nothing remembered from the first run.
Resumed ResumeDownload(const std::filesystem::path& target, const FileServer& files) {
  LoopbackServer server;
  server.Route("/file", files);
  QueryGame game;
  // A download the server stops sending ends when the game's patience does.
  if (files.stallAfter) game.Object().Action(fetchling_test::kSetTimeout, {std::int32_t{1}});
  // Target, resuming and timeout are set before "Run query", which takes the prepared settings
  // with it.
  game.DownloadTo(target.string());
  game.Object().Action(fetchling_test::kResumeDownload, {});
  game.Run(u"GET", server.Url("/file"), u"patch");
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  Resumed resumed{game.errors, game.completed, std::nullopt, 0};
  const std::vector<ReceivedRequest> received = server.Received();
  // A query that fails early may never reach the server. Only the first request is looked at, and
  // `range` stays empty if it had no such header.
  if (!received.empty()) {
    const auto& headers = received[0].headers;
    if (headers.count("range") != 0) resumed.range = headers.at("range");
  }
  resumed.size = game.Integer(fetchling_test::kResponseSizeInBytes);
  return resumed;
}

TEST(Resume, ContinuesThePartOrStartsOver) {
  const struct {
    const char* what;
    // The part made of "x" differs from the file, so keeping any of it would spoil the final
    // comparison. The other two parts are true beginnings of the file.
    std::optional<std::string> part;  // TARGET.part before the download
    bool honoursRange;
    // The range expected at the server begins at the part's size: 450000 bytes present means that
    // byte 450000, counted from 0, is the first one missing.
    std::optional<std::string> range;
  } cases[] = {
      {"no part: the whole file", std::nullopt, true, std::nullopt},
      {"206: the rest is appended", kFile.substr(0, 450000), true, "bytes=450000-"},
      {"200 from a server that ignores ranges: starts over", std::string(450000, 'x'), false,
       "bytes=450000-"},
      {"416 on a whole part: done without a body", kFile, true,
       "bytes=" + std::to_string(kFile.size()) + "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetchling_test::TempFolder folder;
    const std::filesystem::path target = folder.Path() / "patch.bin";
    // An older file is in place in every case, so success also means that it was replaced.
    WriteFile(target, "the old patch");
    if (c.part) WriteFile(folder.Path() / "patch.bin.part", *c.part);
    FileServer files;
    files.honoursRange = c.honoursRange;
    const Resumed resumed = ResumeDownload(target, files);
    EXPECT_TRUE(resumed.errors.empty());
    EXPECT_EQ(resumed.completed, (std::vector<std::u16string>{u"patch"}));
    EXPECT_EQ(resumed.range, c.range);
    // Compared inside EXPECT_TRUE so that a failure does not print more than a megabyte of bytes.
    EXPECT_TRUE(ReadFile(target) == kFile);
    // 1311720 in each case, even when only the missing 861720 bytes were sent, or none at all with
    // the 416.
    EXPECT_EQ(resumed.size, static_cast<std::int32_t>(kFile.size())) << "the whole file";
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "patch.bin.part"));
  }
}

TEST(Resume, AnInterruptedDownloadIsFinishedLater) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path target = folder.Path() / "patch.bin";
  const std::filesystem::path part = folder.Path() / "patch.bin.part";
  WriteFile(target, "the old patch");
  FileServer breaking;
  // Not a whole number of blocks: every byte that arrived is kept, not only whole blocks.
  constexpr std::uint64_t kArrived = 3 * kBlock + 1234;
  // 3 * 262144 + 1234 = 787666 bytes are sent, then silence until the game's timeout of one
  // second.
  breaking.stallAfter = kArrived;
  const Resumed first = ResumeDownload(target, breaking);
  EXPECT_EQ(first.errors,
            (std::vector<ErrorEvent>{
                {u"The query timed out after waiting 1 second for the server.", kRunning}}));
  EXPECT_TRUE(first.completed.empty());
  EXPECT_EQ(ReadFile(target), "the old patch") << "the target is only replaced whole";
  const std::string kept = ReadFile(part);
#ifdef _WIN32
  // WinHTTP's client still drops the block it was reading when a body breaks off.
  ASSERT_GT(kept.size(), 0u);
  ASSERT_LE(kept.size(), kArrived);
#else
  ASSERT_EQ(kept.size(), kArrived);
#endif
  // Whatever the length, the part must be an exact beginning of the file; a gap or a repeated
  // piece would spoil the resumed file.
  EXPECT_TRUE(kept == kFile.substr(0, kept.size()));

  const Resumed second = ResumeDownload(target, FileServer{});
  EXPECT_TRUE(second.errors.empty());
  // Built from the size found on the disk, so it holds on every platform. Where all bytes are kept
  // it is "bytes=787666-".
  EXPECT_EQ(second.range, "bytes=" + std::to_string(kept.size()) + "-");
  EXPECT_TRUE(ReadFile(target) == kFile);
  EXPECT_FALSE(std::filesystem::exists(part));
}

TEST(Resume, ProgressCountsTheWholeFile) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path target = folder.Path() / "patch.bin";
  // The part has 100000 bytes, which leaves 1211720 to fetch.
  WriteFile(folder.Path() / "patch.bin.part", kFile.substr(0, 100000));
  LoopbackServer server;
  FileServer slow;
  // The rest goes out in about 122 pieces with 5 ms between them, roughly 0.6 seconds. A fast
  // transfer could be over before the loop below sees a value in between.
  slow.trickle = 10000;
  server.Route("/file", slow);
  QueryGame game;
  game.DownloadTo(target.string());
  game.Object().Action(fetchling_test::kResumeDownload, {});
  game.Run(u"GET", server.Url("/file"), u"patch");
  std::int32_t firstSeen = 0;
  std::int32_t laterSeen = 0;
  float percent = 0;
  ASSERT_TRUE(game.RunUntil([&] {
    const std::int32_t bytes =
        game.Integer(fetchling_test::kRunningNumBytesDownloaded, {std::u16string(u"patch")});
    // Zero means no progress was seen yet, so this keeps the first real value.
    if (firstSeen == 0) firstSeen = bytes;
    // Waits for the first count beyond the part, then reads the percentage in the same turn, so
    // that the two numbers can be compared.
    if (laterSeen == 0 && bytes > 100000) {
      laterSeen = bytes;
      percent = game.Number(fetchling_test::kRunningPercentDownloaded, {std::u16string(u"patch")});
    }
    // An error ends the wait too; otherwise a failed download would only show as the loop running
    // out of time.
    return !game.completed.empty() || !game.errors.empty();
  }));
  EXPECT_TRUE(game.errors.empty());
  // A count of new bytes alone would begin far below 100000.
  EXPECT_GE(firstSeen, 100000) << "the part's bytes count as downloaded from the start";
  ASSERT_GT(laterSeen, 0);
  // With 110000 bytes seen, 100 * 110000 / 1311720 gives about 8.39 percent. Measured against the
  // rest alone, 10000 of 1211720 would give about 0.83.
  EXPECT_NEAR(percent, 100.0f * laterSeen / kFile.size(), 0.01f) << "out of the whole file";
  EXPECT_TRUE(ReadFile(target) == kFile);
}

constexpr char16_t kAnotherPart[] =
    u"The server sent another part of the file than the rest that was asked for; the partial "
    u"file was kept.";
constexpr char16_t kNotItsLength[] =
    u"The server's partial answer is not as long as the range it names; the partial file was "
    u"kept.";

// Without `contentRange` the header is left out altogether, which is what the 416 without a size
// needs.
Reply Partial(std::string body, std::optional<std::string> contentRange, int status = 206) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  if (contentRange) reply.extraHeaders = {{"Content-Range", *contentRange}};
  return reply;
}

TEST(Resume, RefusedAnswersLeaveTargetAndPartAlone) {
  // Each case starts from a part of 2000 bytes, so the range asked for is "bytes=2000-". "0-2"
  // starts at the wrong place; "2000-2002/9999" starts right but ends before 9998.
  // "2000-2002/2003" names 3 bytes and brings 6, "2000-2999/3000" names 1000 and brings 3.
  const struct {
    const char* what;
    Reply reply;
    std::u16string error;
    // False only where the server's size proves the part useless. In the other cases a later
    // attempt may still continue it.
    bool partKept;
  } cases[] = {
      {"an error status",
       [] {
         Reply reply;
         reply.status = 404;
         // An error page has a body as well; it must end up neither in the part nor in the target.
         reply.body = "<html>no such patch</html>";
         return reply;
       }(),
       u"The server answered 404 Not Found.", true},
      {"a part longer than the server's file",
       [] {
         Reply reply;
         reply.status = 416;
         // The server's file has 1000 bytes and the part 2000, so the part cannot be its
         // beginning.
         reply.extraHeaders = {{"Content-Range", "bytes */1000"}};
         return reply;
       }(),
       u"The partial file of the download does not match the file on the server; it was "
       u"deleted, so that the next download starts over.",
       false},
      {"another range than asked for",
       [] {
         Reply reply;
         reply.status = 206;
         reply.body = "abc";
         reply.extraHeaders = {{"Content-Range", "bytes 0-2/" + std::to_string(kFile.size())}};
         return reply;
       }(),
       u"The server sent another part of the file than the rest that was asked for; the partial "
       u"file was kept.",
       true},
      {"a 206 that stops short of the file's end", Partial("abc", "bytes 2000-2002/9999"),
       kAnotherPart, true},
      {"a 206 longer than its range", Partial("abcdef", "bytes 2000-2002/2003"), kNotItsLength,
       true},
      {"a 206 shorter than its range", Partial("abc", "bytes 2000-2999/3000"), kNotItsLength, true},
      {"a 416 that names no size", Partial("", std::nullopt, 416),
       u"The server refused the rest of the file without naming the file's size; the partial "
       u"file was kept.",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetchling_test::TempFolder folder;
    const std::filesystem::path target = folder.Path() / "patch.bin";
    const std::filesystem::path part = folder.Path() / "patch.bin.part";
    WriteFile(target, "the old patch");
    WriteFile(part, kFile.substr(0, 2000));
    LoopbackServer server;
    server.Route("/file", fetchling::testing::Always(c.reply));
    QueryGame game;
    game.DownloadTo(target.string());
    game.Object().Action(fetchling_test::kResumeDownload, {});
    game.Run(u"GET", server.Url("/file"), u"patch");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.error, kRunning}}));
    EXPECT_TRUE(game.completed.empty());
    EXPECT_EQ(ReadFile(target), "the old patch");
    if (c.partKept) {
      // Compared in full, since a refused body must not have been appended before the refusal.
      EXPECT_TRUE(ReadFile(part) == kFile.substr(0, 2000));
    } else {
      EXPECT_FALSE(std::filesystem::exists(part));
    }
  }
}

// The validator of the file a part came from goes with the resume as If-Range: a file changed
// since then comes whole and replaces the part, never mixed with it.
TEST(Resume, AChangedFileStartsOver) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path target = folder.Path() / "patch.bin";
  const std::filesystem::path part = folder.Path() / "patch.bin.part";
  // As long as the first version, so the size cannot give the change away; only the validator can.
  const std::string changed = fetchling::testing::DeterministicBytes(4, 0, kFile.size());
  LoopbackServer server;
  // Atomic because the test switches it while the handler, which answers as the test's thread runs
  // the game, reads it.
  std::atomic<bool> firstVersion{true};
  server.Route("/file", [&](const ReceivedRequest& request) {
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = firstVersion ? kFile : changed;
    reply.extraHeaders = {{"ETag", firstVersion ? "\"v1\"" : "\"v2\""}};
    // Leaves a part of at most 524288 bytes of the old version; the new version is sent to its
    // end.
    if (firstVersion) reply.stallAfter = 2 * kBlock;
    // A range is only honoured for the current version; this test never needs it.
    EXPECT_EQ(request.headers.count("if-range"), firstVersion ? 0u : 1u);
    return reply;
  });
  const auto download = [&] {
    // A new game for each download, so the validator of the second request can only come from the
    // file kept beside the part.
    QueryGame game;
    game.Object().Action(fetchling_test::kSetTimeout, {std::int32_t{1}});
    game.DownloadTo(target.string());
    game.Object().Action(fetchling_test::kResumeDownload, {});
    game.Run(u"GET", server.Url("/file"), u"patch");
    EXPECT_TRUE(game.RunUntilNoQueryRuns());
    return game.errors.size();
  };
  EXPECT_EQ(download(), 1u) << "the first version stalls";
  ASSERT_GT(ReadFile(part).size(), 0u);
  // Stored with its quotes, which belong to the ETag and have to be sent back unchanged.
  EXPECT_EQ(ReadFile(folder.Path() / "patch.bin.part.validator"), "\"v1\"");
  firstVersion = false;
  EXPECT_EQ(download(), 0u);
  const std::vector<ReceivedRequest> received = server.Received();
  // One request per download: the change is settled in a single answer, without asking again. The
  // ASSERT also covers the index below.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].headers.at("if-range"), "\"v1\"");
  EXPECT_TRUE(ReadFile(target) == changed) << "the new file, not a mix";
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"patch.bin"}) << "part and validator gone";
}

TEST(Resume, CancelKeepsOrDeletesThePart) {
  for (const std::int32_t deleteIncomplete : {0, 1}) {
    SCOPED_TRACE(deleteIncomplete);
    fetchling_test::TempFolder folder;
    const std::filesystem::path target = folder.Path() / "patch.bin";
    const std::filesystem::path part = folder.Path() / "patch.bin.part";
    WriteFile(target, "the old patch");
    LoopbackServer server;
    Reply stalled;
    stalled.body = kFile;
    // The server stops after three of the file's five whole blocks, so the query is certain to be
    // unfinished when it is cancelled.
    stalled.stallAfter = 3 * kBlock;
    server.Route("/file", fetchling::testing::Always(stalled));
    QueryGame game;
    game.DownloadTo(target.string());
    game.Object().Action(fetchling_test::kResumeDownload, {});
    game.Run(u"GET", server.Url("/file"), u"patch");
    // Waits for two blocks, not all three, so it does not depend on the last one being counted.
    // Cancelling earlier could find no part to keep or delete.
    ASSERT_TRUE(game.RunUntil([&] {
      return game.Integer(fetchling_test::kRunningNumBytesDownloaded, {std::u16string(u"patch")}) >=
             std::int32_t(2 * kBlock);
    }));
    game.Cancel(u"patch", deleteIncomplete);
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(ReadFile(target), "the old patch") << "an incomplete body never takes its place";
    if (deleteIncomplete == 0) {
      const std::string kept = ReadFile(part);
      // Bytes already reported as downloaded must be in the part after the cancel.
      EXPECT_GE(kept.size(), 2 * kBlock);
      EXPECT_TRUE(kept == kFile.substr(0, kept.size()));
    } else {
      EXPECT_FALSE(std::filesystem::exists(part));
    }
  }
}

}  // namespace
