// A large file goes up in flat memory: it is read from disk as the request is sent, the server
// reads every byte of it (its hash and size), and the heap never holds more than a bounded
// amount of it at once, in the plug-in or in the server, which reads the body as it arrives.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "fetchling/object_numbers.hpp"
#include "form/form_fixture.hpp"
#include "form/heap_peak.hpp"
#include "server/deterministic_bytes.hpp"
#include "server/multipart_summary.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::testing::LoopbackServer;

constexpr std::uint64_t kFileSize = 64ull << 20;
// What the HTTP library and the server may hold at once: a few blocks of each.
constexpr std::int64_t kHeapBound = 16 << 20;

TEST(FormMemory, ALargeFileIsStreamedFromDisk) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "large.bin";
  std::uint64_t hash = fetchling::testing::kFnvStart;
  {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (std::uint64_t at = 0; at < kFileSize; at += block.size()) {
      fetchling::testing::FillDeterministicBytes(7, at, block.data(), block.size());
      hash = fetchling::testing::Fnv1a64(hash, block.data(), block.size());
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  LoopbackServer server;
  fetchling_test::QueryGame game;
  fetchling_test::AddText(game, "level", "3");
  fetchling_test::AddFile(game, "replay", path.string());
  const fetchling_test::HeapPeak peak;
  const fetchling_test::FormOutcome outcome = fetchling_test::RunForm(game, server);
  const std::int64_t rise = peak.Rise();
  ASSERT_TRUE(outcome.completed) << testing::PrintToString(game.errors);
  fetchling_test::ExpectedPart file{"replay", "large.bin", "application/octet-stream", kFileSize,
                                    hash};
  EXPECT_EQ(outcome.parts,
            fetchling_test::PartsJson({fetchling_test::Part("level", {}, {}, "3"), file}));
  EXPECT_EQ(outcome.contentLength, outcome.bytes);
  if (!fetchling_test::HeapPeak::Unavailable().empty()) {
    GTEST_SKIP() << "the heap's peak is not counted: " << fetchling_test::HeapPeak::Unavailable();
  }
  EXPECT_LT(rise, kHeapBound) << "the heap rose by " << rise << " bytes for a file of "
                              << kFileSize;
}

}  // namespace
