// Downloads sent again: a resumable one continues its part, another starts over, and the target
// is only ever replaced by a whole answer. Progress counts each byte once across the tries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "query/query_game.hpp"
#include "server/deterministic_bytes.hpp"
#include "server/failing_route.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"
#include "support/under_wine.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling_test::QueryGame;

constexpr std::size_t kSize = 600000;
// Seed 5 and the size have to match the `seed=5` and `n` that Download puts in its query, since
// this is what the server's answer is compared with.
const std::string kFile = fetchling::testing::DeterministicBytes(5, 0, kSize);

// Reads in binary mode, so no byte is changed on the way in. A file that cannot be opened gives an
// empty string, which then differs from the content expected.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names without their folder, in a set, because a directory is listed in no particular order.
std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// What remains of one download once its game and server are gone: the lists are copies, and the
// two peaks are gathered frame by frame while the query runs.
struct Downloaded {
  std::vector<fetchling_test::ErrorEvent> errors;
  std::vector<std::u16string> completed;
  std::vector<std::optional<std::string>> ranges;  // the Range header of each try
  std::int32_t mostBytesSeen = 0;                  // Running_NumBytesDownloaded, each frame
  float mostPercentSeen = 0;
};

// Runs one download from start to end with a server of its own, so `ranges` holds the tries of
// this download and no others. `failing` is the end of the query string and tells the route how
// often to fail and in what way.
Downloaded Download(const std::filesystem::path& target, const std::string& failing, bool resume,
                    std::int32_t retries) {
  LoopbackServer server;
  server.Route("/flaky", fetchling::testing::FailingRoute());
  QueryGame game;
  game.DownloadTo(target.string());
  // The target, the resuming and the retries all apply to the next query, so they are set before
  // Run.
  if (resume) game.Object().Action(fetchling_test::kResumeDownload, {});
  game.Object().Action(fetchling_test::kRetryNextQuery, {retries, std::int32_t{200}});
  const std::string query = "/flaky?n=" + std::to_string(kSize) + "&seed=5&" + failing;
  game.Run(u"GET", server.Url(query), u"patch");
  Downloaded downloaded;
  // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. The
  // condition doubles as the place where progress is sampled, once for each time it is asked.
  EXPECT_TRUE(game.RunUntil([&] {
    // Checked before the progress is read, so the peaks come from a running query only and not
    // from whatever the expressions give once it has ended.
    if (game.Integer(fetchling_test::kRunningTotalQueries, {std::u16string()}) == 0) return true;
    downloaded.mostBytesSeen =
        std::max(downloaded.mostBytesSeen,
                 game.Integer(fetchling_test::kRunningNumBytesDownloaded, {std::u16string()}));
    downloaded.mostPercentSeen =
        std::max(downloaded.mostPercentSeen,
                 game.Number(fetchling_test::kRunningPercentDownloaded, {std::u16string()}));
    return false;
  }));
  downloaded.errors = game.errors;
  downloaded.completed = game.completed;
  for (const ReceivedRequest& request : server.Received()) {
    const auto range = request.headers.find("range");
    // A try without a Range header is kept as an empty optional, so the vector has one entry for
    // each request and its index is the number of the try.
    downloaded.ranges.push_back(range == request.headers.end() ? std::nullopt
                                                               : std::optional(range->second));
  }
  return downloaded;
}

TEST(RetryDownload, ACutDownloadIsTriedAgainAndTheTargetGetsTheWholeFile) {
  const struct {
    const char* what;
    std::string failing;
    bool resume;
  } cases[] = {
      {"cut, starts over", "fail=1&with=cut", false},
      {"cut, resumed from its part", "fail=1&with=cut", true},
      {"a 503 first: its text never reaches the file", "fail=1&with=503", false},
      {"a 503 first, resumable", "fail=1&with=503", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetchling_test::TempFolder folder;
    const std::filesystem::path target = folder.Path() / "patch.bin";
    std::ofstream(target, std::ios::binary) << "the old patch";
    // Two retries are allowed but the route fails once, so two requests are enough: the query
    // stops trying as soon as an answer is whole.
    const Downloaded downloaded = Download(target, c.failing, c.resume, 2);
    EXPECT_TRUE(downloaded.errors.empty());
    EXPECT_EQ(downloaded.completed, std::vector<std::u16string>{u"patch"});
    EXPECT_TRUE(ReadFile(target) == kFile);
    // Neither the part nor its validator may stay behind after success, also when the download was
    // resumable.
    EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{"patch.bin"});
    // Fatal, because the checks below index both entries.
    ASSERT_EQ(downloaded.ranges.size(), 2u);
    EXPECT_EQ(downloaded.ranges[0], std::nullopt);
    // Counted once: never more than the file, whatever the tries.
    EXPECT_LE(downloaded.mostBytesSeen, static_cast<std::int32_t>(kSize));
    // Were the bytes of the cut try added to those of the second, the peak could pass 600000 bytes
    // and 100 percent.
    EXPECT_LE(downloaded.mostPercentSeen, 100.0f);
    // Only a cut leaves bytes of the file to continue from. A 503 brings none, so even a resumable
    // download then starts over without a Range header.
    const bool continued = c.resume && c.failing.find("cut") != std::string::npos;
    // WinHTTP under Wine loses the block being read when a body breaks off, so the part may
    // hold nothing there; elsewhere it holds what arrived.
    if (continued && !fetchling_test::UnderWine()) {
      ASSERT_TRUE(downloaded.ranges[1].has_value());
      // A range from byte 0 would ask for the whole file again, so this tells a real continuation
      // from a restart.
      EXPECT_NE(*downloaded.ranges[1], "bytes=0-");
    } else if (!continued) {
      EXPECT_EQ(downloaded.ranges[1], std::nullopt) << "starts over";
    }
  }
}

TEST(RetryDownload, WhenEveryTryIsCutTheTargetKeepsWhatItHad) {
  // The folder at the end is where the two differ: without resuming just the old target is there,
  // with it the part and its validator are kept beside the target.
  const struct {
    const char* what;
    bool resume;
    std::set<std::string> files;
  } cases[] = {
      {"not resumable: nothing is left", false, {"patch.bin"}},
      {"resumable: the part waits for the next download",
       true,
       {"patch.bin", "patch.bin.part", "patch.bin.part.validator"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetchling_test::TempFolder folder;
    const std::filesystem::path target = folder.Path() / "patch.bin";
    std::ofstream(target, std::ios::binary) << "the old patch";
    // One retry means two tries, and the route is told to fail nine times, so no try can succeed.
    const Downloaded downloaded = Download(target, "fail=9&with=cut", c.resume, 1);
    ASSERT_EQ(downloaded.errors.size(), 1u);
    EXPECT_EQ(downloaded.errors[0].text, u"Failed to read response body (after 2 tries)");
    EXPECT_TRUE(downloaded.completed.empty());
    // The old content stays in both cases: what arrived before the cut goes no further than the
    // part.
    EXPECT_EQ(ReadFile(target), "the old patch");
    EXPECT_EQ(FilesIn(folder.Path()), c.files);
    EXPECT_EQ(downloaded.ranges.size(), 2u);
  }
}

}  // namespace
