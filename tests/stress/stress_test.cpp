// Many queries at once, in rounds: random kinds and sizes, random cancels by name prefix, and
// objects destroyed while their queries run. Whatever happens, each query has exactly one outcome,
// every completed body is exact, no file is left half-written where it should not be, and
// nothing hangs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling_test::ReadFile;

using fetchling::testing::DeterministicBytes;
using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::QueryGame;

// Fewer rounds under the sanitizers, which run the same code many times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kRounds = 8;
#else
constexpr int kRounds = 60;
#endif
constexpr int kQueriesPerRound = 40;

// Printable text made from the seed's bytes, so that the object keeps it as text.
std::string TextBody(std::uint64_t seed, std::size_t size) {
  std::string text = DeterministicBytes(seed, 0, size);
  for (char& c : text) c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
  return text;
}

std::uint64_t Number(const ReceivedRequest& request, const char* name) {
  return std::stoull(request.QueryValue(name).value_or("0"));
}

// An interim answer before one answer in four: each query must still get its own final answer.
std::string Interim(const ReceivedRequest& request) {
  return Number(request, "seed") % 4 == 0 ? "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"
                                          : "";
}

// /text?n=N&seed=S: N printable bytes; /slow?n=N&seed=S: N bytes trickled in small pieces;
// /hop?to=ROUTE&n=N&seed=S: a redirect to that route on another origin (localhost).
class StressServer : public LoopbackServer {
 public:
  StressServer() {
    Route("/text", [](const ReceivedRequest& request) {
      Reply reply;
      reply.body = TextBody(Number(request, "seed"), Number(request, "n"));
      reply.interim = Interim(request);
      return reply;
    });
    Route("/hop", [this](const ReceivedRequest& request) {
      Reply reply;
      reply.status = 302;
      reply.extraHeaders = {{"Location", "http://localhost:" + std::to_string(Port()) + "/" +
                                             request.QueryValue("to").value_or("text") +
                                             "?n=" + std::to_string(Number(request, "n")) +
                                             "&seed=" + std::to_string(Number(request, "seed"))}};
      return reply;
    });
    Route("/slow", [](const ReceivedRequest& request) {
      Reply reply;
      reply.interim = Interim(request);
      reply.contentType = "application/octet-stream";
      reply.generated = Reply::Generated{Number(request, "n"), Number(request, "seed")};
      reply.framing = Reply::Framing::Chunked;
      reply.trickleChunk = 8 * 1024;
      reply.trickleDelay = std::chrono::milliseconds(2);
      return reply;
    });
  }
};

struct Query {
  std::u16string name;
  bool download = false;
  std::uint64_t seed = 0;
  std::size_t size = 0;
  std::filesystem::path file;
  bool cancelled = false;  // a cancel named it while it was still running
  bool deleteMark = false;
  int completions = 0;
};

class Round {
 public:
  Round(int number, std::mt19937& random, const LoopbackServer& server,
        const std::filesystem::path& folder)
      : random_(random),
        deleteOnDestroy_(Chance(2)),
        game_(deleteOnDestroy_ ? std::initializer_list<
                                     unsigned>{fetchling_test::kDeleteIncompleteDownloadsOnDestroy}
                               : std::initializer_list<unsigned>{}) {
    game_.Object().SetFramePeriod(std::chrono::milliseconds(1));
    game_.Object().OnEvent(fetchling_test::kOnAnyQueryCompleted, {},
                           [this](fusion_host::Instance&) { Completed(); });
    for (int i = 0; i < kQueriesPerRound; ++i) Start(number, i, server, folder);
  }

  // Plays the round: cancels now and then, maybe destroys the object midway; false on a hang.
  bool Play() {
    const int destroyAt = Chance(3) ? Between(0, 40) : -1;
    int frame = 0;
    return game_.RunUntil([&] {
      if (destroyed_) return true;
      if (frame++ == destroyAt) {
        game_.Destroy();
        destroyed_ = true;
        return true;
      }
      if (Chance(25)) Cancel();
      return game_.Object().Paused() &&
             game_.Integer(fetchling_test::kRunningTotalQueries, {std::u16string()}) == 0;
    });
  }

  void Check(const std::filesystem::path& folder) const {
    for (const Query& query : queries_) {
      SCOPED_TRACE(fetchling_test::Narrow(query.name));
      EXPECT_LE(query.completions, 1);
      if (!query.cancelled && !destroyed_) {
        EXPECT_EQ(query.completions, 1);
      }
      if (!query.download) continue;
      const bool exists = std::filesystem::exists(query.file);
      const std::string expected = DeterministicBytes(query.seed, 0, query.size);
      if (query.completions == 1) {
        EXPECT_TRUE(exists && ReadFile(query.file) == expected) << "a completed download";
        continue;
      }
      // A query that ended as the object was destroyed may have placed its file untold.
      if (exists) {
        EXPECT_TRUE(ReadFile(query.file) == expected) << "only a whole body replaces";
      }
      const std::filesystem::path part = query.file.string() + ".part";
      if (!std::filesystem::exists(part)) continue;
      // What stays without a completion is what the game asked to keep: a beginning, as the part.
      const std::string kept = ReadFile(part);
      EXPECT_TRUE(expected.compare(0, kept.size(), kept) == 0) << "a prefix of the body";
      // Destruction overwrites the mark of a cancel whose query had not ended yet.
      const bool keptByCancel = query.cancelled && !query.deleteMark;
      const bool keptByDestruction = destroyed_ && !deleteOnDestroy_;
      EXPECT_TRUE(keptByCancel || keptByDestruction);
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::filesystem::path extension = entry.path().extension();
      EXPECT_TRUE(extension == ".bin" || extension == ".part") << "left behind: " << entry.path();
    }
    // Only a cancel before the response arrives is an error; nothing else fails here.
    std::size_t cancelled = 0;
    for (const Query& query : queries_) cancelled += query.cancelled ? 1 : 0;
    EXPECT_LE(game_.errors.size(), cancelled);
    for (const fetchling_test::ErrorEvent& error : game_.errors) {
      EXPECT_EQ(error.text, u"Operation canceled");
    }
  }

 private:
  bool Chance(int oneIn) { return std::uniform_int_distribution<int>(0, oneIn - 1)(random_) == 0; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  void Start(int number, int i, const LoopbackServer& server, const std::filesystem::path& folder) {
    Query query;
    // Names of one length: none is the prefix of another, so a name finds only its own query.
    char name[32];
    std::snprintf(name, sizeof name, "%c%03d_%03d", 'a' + Between(0, 2), number, i);
    query.name = fetchling_test::Wide(name);
    query.seed = random_();
    const int kind = Between(0, 2);
    query.download = kind != 0;
    query.size = static_cast<std::size_t>(Between(0, kind == 0 ? 64 * 1024 : 512 * 1024));
    const char* route = kind == 0 ? "text" : kind == 1 ? "bytes" : "slow";
    if (query.download) {
      query.file = folder / (fetchling_test::Narrow(query.name) + ".bin");
      game_.DownloadTo(query.file.string());
    }
    // One in four goes through a redirect to another origin first.
    const std::string address =
        Chance(4) ? "/hop?to=" + std::string(route) + "&" : "/" + std::string(route) + "?";
    game_.Run(u"GET",
              server.Url(address + "n=" + std::to_string(query.size) +
                         "&seed=" + std::to_string(query.seed)),
              query.name);
    queries_.push_back(std::move(query));
  }

  void Cancel() {
    const std::u16string prefix(1, static_cast<char16_t>(u'a' + Between(0, 2)));
    const bool deleteMark = Chance(2);
    for (Query& query : queries_) {
      if (query.cancelled || query.name.compare(0, 1, prefix) != 0) continue;
      // Only a query still in the running list can be cancelled.
      if (game_.Integer(fetchling_test::kRunningTotalQueries, {query.name}) == 0) continue;
      query.cancelled = true;
      query.deleteMark = deleteMark;
    }
    game_.Cancel(prefix, deleteMark ? 1 : 0);
  }

  void Completed() {
    const std::u16string name = game_.Text(fetchling_test::kQueryName);
    for (Query& query : queries_) {
      if (query.name != name) continue;
      ++query.completions;
      if (!query.download) {
        EXPECT_TRUE(fetchling_test::Narrow(game_.Text(fetchling_test::kResponseContent)) ==
                    TextBody(query.seed, query.size))
            << "text of " << fetchling_test::Narrow(name);
      }
    }
  }

  std::mt19937& random_;
  bool deleteOnDestroy_;
  QueryGame game_;
  std::vector<Query> queries_;
  bool destroyed_ = false;
};

TEST(Stress, EveryQueryHasOneOutcomeAndEveryCompletedBodyIsExact) {
  std::mt19937 random(20261214);
  StressServer server;
  for (int number = 0; number < kRounds; ++number) {
    SCOPED_TRACE("round " + std::to_string(number));
    fetchling_test::TempFolder folder;
    Round round(number, random, server, folder.Path());
    ASSERT_TRUE(round.Play()) << "the round did not end";
    round.Check(folder.Path());
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
