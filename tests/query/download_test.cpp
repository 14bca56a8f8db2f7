// Downloads to a file: the body goes into the file whole and exact, replacing what was there; a
// download that did not arrive whole, or could not be written, is an error and no completion, and
// leaves the file that was there as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/system_error.hpp"
#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/file_size_limit.hpp"
#include "support/open_files.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling_test::ReadFile;

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

using fetchling_test::kRunning;

// The remaining Reply fields keep their defaults, so a test can take this reply and then change
// one thing about how it is sent, as the broken-off cases do with announcedLength and resetAfter.
Reply Body(std::string body) {
  Reply reply;
  reply.contentType = "application/octet-stream";
  reply.body = std::move(body);
  return reply;
}

// A file already in place as the game installed it, which a failed download must leave alone.
constexpr char kInstalled[] = "the installed patch";

// The unnamed stream is destroyed at the end of its statement, so the file is flushed and closed
// before the path is returned and before a download to it can start. The file name here must match
// the one ExpectInstalledTargetKept looks for in the folder.
std::filesystem::path InstalledTarget(const fetchling_test::TempFolder& folder) {
  const std::filesystem::path path = folder.Path() / "installed.bin";
  std::ofstream(path, std::ios::binary) << kInstalled;
  return path;
}

// The folder holds the installed file as it was, and nothing beside it.
void ExpectInstalledTargetKept(const fetchling_test::TempFolder& folder,
                               const std::filesystem::path& path) {
  // Compared whole, so that a target replaced by the body is not printed.
  EXPECT_TRUE(ReadFile(path) == kInstalled) << "the target was replaced";
  // Listing the whole folder also catches a partial download left behind under another name.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"installed.bin"});
}

TEST(Download, SeveralMebibytesArriveExactly) {
  // 5 MiB plus 123 is 5243003 bytes. The odd tail means the body does not end on a round block
  // boundary, so a lost or padded last block would show.
  constexpr std::uint64_t kSize = 5 * 1024 * 1024 + 123;
  fetchling_test::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "big.bin";
  LoopbackServer server;
  QueryGame game;
  // False before any query has run. The same condition is checked again after the download, so the
  // later true result must come from that query.
  EXPECT_FALSE(game.Condition(fetchling_test::kLastQueryHadFileDownload));
  game.DownloadTo(path.string());
  game.Run(u"GET", server.Url("/bytes?n=" + std::to_string(kSize) + "&seed=7"), u"big");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.errors.empty());
  EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"big"}));
  // The server's bytes are generated again from the same seed, 7, starting at offset 0. Comparing
  // inside EXPECT_TRUE keeps a mismatch from printing megabytes of data.
  EXPECT_TRUE(ReadFile(path) == fetchling::testing::DeterministicBytes(7, 0, kSize))
      << "the file differs from what was sent";
  EXPECT_TRUE(game.Condition(fetchling_test::kLastQueryHadFileDownload));
  EXPECT_EQ(game.Text(fetchling_test::kResponseDownloadToPath),
            fetchling_test::Wide(path.string()));
  EXPECT_EQ(game.Integer(fetchling_test::kResponseSizeInBytes), std::int32_t(kSize));
  // Reading the body as text gives this placeholder at once and also raises an error. No query is
  // running by then, and the next run of frames is what delivers that error to game.errors, which
  // was still empty above.
  EXPECT_EQ(game.Text(fetchling_test::kResponseContent), u"<error>");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  ASSERT_EQ(game.errors.size(), 1u);
  EXPECT_EQ(
      game.errors[0],
      (ErrorEvent{u"The response was downloaded to a file, and so cannot be accessed as text.",
                  u"Reading last response body as text"}));
}

// Pieces of odd sizes, so that the blocks written behind the library wrap around their buffer at
// any byte.
TEST(Download, BodyInOddPiecesArrivesExactly) {
  constexpr std::uint64_t kSize = 6 * 1024 * 1024 + 7;
  fetchling_test::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "odd.bin";
  LoopbackServer server;
  server.Route("/odd", [](const ReceivedRequest&) {
    Reply reply;
    reply.generated = Reply::Generated{kSize, 11};
    reply.framing = Reply::Framing::Chunked;
    // In pieces of 100003 bytes, the 6291463 bytes make 62 full pieces and a last one of 91277, so
    // piece boundaries drift against any power-of-two block size.
    reply.trickleChunk = 100003;
    return reply;
  });
  QueryGame game;
  game.DownloadTo(path.string());
  game.Run(u"GET", server.Url("/odd"), u"odd");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.errors.empty());
  EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"odd"}));
  EXPECT_TRUE(ReadFile(path) == fetchling::testing::DeterministicBytes(11, 0, kSize))
      << "the file differs from what was sent";
  // A chunked reply announces no total length, so this size has to come from the bytes that
  // arrived.
  EXPECT_EQ(game.Integer(fetchling_test::kResponseSizeInBytes), std::int32_t(kSize));
}

// A disk that fills part way through the body, while the body still arrives or among its last
// bytes, which reach the file only as the body ends: an error and no completion either way.
TEST(Download, DiskThatFillsPartWayIsAnErrorAndTheTargetKeepsWhatItHad) {
  constexpr std::uint64_t kSize = 5 * 1024 * 1024 + 123;
  const std::optional<std::u16string> diskFull =
      fetchling::platform::SystemErrorText(fetchling::platform::kErrorDiskFull);
  // The text is dereferenced in the loop below, so the test must stop here if the system has none
  // for this code.
  ASSERT_TRUE(diskFull);
  const struct {
    const char* what;
    // The largest size a file may reach. The first case stops at 1048581 bytes, about a fifth of
    // the body; the second at 5242903, so that only the final 100 bytes do not fit.
    std::uint64_t room;
  } cases[] = {{"while the body arrives", 1024 * 1024 + 5}, {"among its last bytes", kSize - 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetchling_test::TempFolder folder;
    const std::filesystem::path path = InstalledTarget(folder);
    LoopbackServer server;
    QueryGame game;
    game.DownloadTo(path.string());
    {
      // The guard is created after the installed file is written and lives until no query runs, so
      // the whole download happens under the limit. It is gone before the results are checked and
      // before the next case writes its own installed file.
      const fetchling_test::FileSizeLimit limit(c.room);
      if (!limit.Set()) GTEST_SKIP() << "this system limits the size of no file";
      game.Run(u"GET", server.Url("/bytes?n=" + std::to_string(kSize) + "&seed=3"), u"full");
      ASSERT_TRUE(game.RunUntilNoQueryRuns());
    }
    EXPECT_EQ(
        game.errors,
        (std::vector<ErrorEvent>{{u"Couldn't write the download to the file \"" +
                                      fetchling_test::Wide(path.string()) + u"\": " + *diskFull,
                                  kRunning}}));
    EXPECT_TRUE(game.completed.empty());
    ExpectInstalledTargetKept(folder, path);
  }
}

TEST(Download, ReplacesALongerFileAndAnEmptyBodyLeavesAnEmptyFile) {
  for (const std::string& body : {std::string("new body"), std::string()}) {
    SCOPED_TRACE(body.empty() ? "empty body" : "short body");
    fetchling_test::TempFolder folder;
    const std::filesystem::path path = folder.Path() / "existing.bin";
    // 300 bytes, longer than either body. If the old file were overwritten without being cut, "new
    // body" would be followed by 292 leftover letters, and the empty body would leave all 300.
    std::ofstream(path, std::ios::binary) << std::string(300, 'o');
    LoopbackServer server;
    server.Route("/file", [body](const ReceivedRequest&) { return Body(body); });
    QueryGame game;
    game.DownloadTo(path.string());
    game.Run(u"GET", server.Url("/file"), u"file");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(game.completed.size(), 1u);
    EXPECT_EQ(ReadFile(path), body);
  }
}

TEST(Download, FileThatCannotBeWrittenIsAnErrorAndNoCompletion) {
  fetchling_test::TempFolder folder;
  // The parent folder is never created, so the failure is a missing path and not a missing file,
  // which is the system text expected below.
  const std::filesystem::path path = folder.Path() / "missing-folder" / "file.bin";
  LoopbackServer server;
  server.Route("/file", [](const ReceivedRequest&) { return Body("contents"); });
  QueryGame game;
  game.DownloadTo(path.string());
  game.Run(u"GET", server.Url("/file"), u"nowhere");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // The system's own words for its code: Windows says "The system cannot find the path
  // specified.", as the POSIX stand-in does; Wine says "Path not found.".
  const std::optional<std::u16string> pathNotFound =
      fetchling::platform::SystemErrorText(fetchling::platform::kErrorPathNotFound);
  ASSERT_TRUE(pathNotFound);
  EXPECT_EQ(
      game.errors,
      (std::vector<ErrorEvent>{{u"Couldn't write the download to the file \"" +
                                    fetchling_test::Wide(path.string()) + u"\": " + *pathNotFound,
                                kRunning}}));
  EXPECT_TRUE(game.completed.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  // The failed query is still the one the name expression reports, although it never completed.
  EXPECT_EQ(game.Text(fetchling_test::kQueryName), u"nowhere");
}

TEST(Download, BodyThatBreaksOffIsAnErrorAndTheTargetKeepsWhatItHad) {
  const auto shortBody = [] {
    Reply reply = Body(std::string(200000, 's'));
    // Only 200000 of the announced 400000 bytes are sent, so the missing half can be noticed only
    // by comparing against the announced length.
    reply.announcedLength = 400000;
    return reply;
  };
  const auto reset = [] {
    Reply reply = Body(std::string(400000, 'r'));
    // Here the announced length is right, but the connection is reset after 196608 of the 400000
    // bytes.
    reply.resetAfter = 196608;
    return reply;
  };
  const struct {
    const char* what;
    Reply reply;
  } cases[] = {{"fewer bytes than announced", shortBody()}, {"a reset mid-body", reset()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetchling_test::TempFolder folder;
    const std::filesystem::path path = InstalledTarget(folder);
    LoopbackServer server;
    const Reply reply = c.reply;
    server.Route("/file", [reply](const ReceivedRequest&) { return reply; });
    QueryGame game;
    game.DownloadTo(path.string());
    game.Run(u"GET", server.Url("/file"), u"partial");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    // Both ways of breaking off give the same single error.
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{u"Failed to read response body", kRunning}}));
    EXPECT_TRUE(game.completed.empty());
    ExpectInstalledTargetKept(folder, path);
  }
}

TEST(Download, RequestThatFailsBeforeItsResponseCreatesNoFile) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "never.bin";
  QueryGame game;
  game.DownloadTo(path.string());
  // A host name label may have at most 63 characters and this one has 70, and the "invalid"
  // top-level domain is reserved never to resolve. The query therefore fails before any server is
  // reached.
  game.Run(u"GET", "http://" + std::string(70, 'a') + ".invalid/", u"lost");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors.size(), 1u);
  // Not even an empty file may appear, since no response ever began.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Download, FileIsClosedAndInPlaceOnceComplete) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "kept.bin";
  LoopbackServer server;
  server.Route("/file", [](const ReceivedRequest&) { return Body("in place"); });
  QueryGame game;
  game.DownloadTo(path.string());
  game.Run(u"GET", server.Url("/file"), u"first");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // Counted while the game object still exists, so a handle that only its destruction would close
  // is still caught.
  EXPECT_EQ(fetchling_test::OpenFilesIn(folder.Path()), 0);
  EXPECT_EQ(ReadFile(path), "in place");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.bin"});
}

}  // namespace
