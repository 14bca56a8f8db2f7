// The last response's body as raw bytes: its size, and a copy into the game's memory that never
// writes past the block the game gives.
#include <gtest/gtest.h>

#include <cstring>

#include "fusion_host/game_memory.hpp"
#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

// Errors are compared as a message together with one of these action descriptions, which tells a
// failed copy from a failed size reading.
constexpr char16_t kCopying[] = u"Copying response body to memory";
constexpr char16_t kCounting[] = u"Reading response body size in bytes";
// The length is given because the bytes include zeros: without it the string would end after 8
// bytes instead of 16.
const std::string kPicture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// A download path set on the game beforehand applies to this query. A failed assertion here ends
// only this helper, and the calling test goes on.
void RunOn(QueryGame& game, LoopbackServer& server, const std::string& contentType,
           const std::string& body) {
  Reply reply;
  reply.contentType = contentType;
  reply.body = body;
  server.Route("/body", fetchling::testing::Always(reply));
  game.Run(u"GET", server.Url("/body"), u"body");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
}

// Frames run until the object is idle, so an error from the copy is recorded before the caller
// looks.
void Copy(QueryGame& game, std::int32_t address, std::int32_t maximum) {
  game.Object().Action(fetchling_test::kCopyBodyToMemory, {address, maximum});
  fetchling_test::RunUntilIdle(game.Object());
}

TEST(ResponseBytes, ABinaryBodyIsCopiedWhole) {
  LoopbackServer server;
  QueryGame game;
  RunOn(game, server, "image/png", kPicture);
  EXPECT_EQ(game.Text(fetchling_test::kResponseContent), u"") << "still no text, as before";
  EXPECT_EQ(game.Integer(fetchling_test::kResponseBodyByteCount), 16);
  // 16 is the exact fit and 20 leaves room to spare; both must write 16 bytes and leave the last 8
  // of the 24 at their filler value.
  for (const std::int32_t maximum : {16, 20}) {
    // The block is larger than the maximum: nothing beyond the body may change.
    fusion_host::GameMemory block(std::string(24, '\xEE'));
    Copy(game, block.Address(), maximum);
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(std::memcmp(block.Bytes(), kPicture.data(), kPicture.size()), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.Bytes()) + 16, 8), std::string(8, '\xEE'));
  }
}

// The accented letter takes two bytes in UTF-8, so the body is 6 bytes, while its 5 UTF-16 units
// make the text's size 10. The copy must give the 6 bytes as sent.
TEST(ResponseBytes, ATextBodyKeepsItsBytesAsSent) {
  LoopbackServer server;
  QueryGame game;
  RunOn(game, server, "text/plain; charset=utf-8", "h\xc3\xa9llo");
  EXPECT_EQ(game.Integer(fetchling_test::kResponseBodyByteCount), 6);
  EXPECT_EQ(game.Integer(fetchling_test::kResponseSizeInBytes), 10) << "the text's size, as before";
  fusion_host::GameMemory block(std::string(6, '\0'));
  Copy(game, block.Address(), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.Bytes()), 6), "h\xc3\xa9llo");
}

TEST(ResponseBytes, RefusedCopiesWriteNothing) {
  LoopbackServer server;
  QueryGame game;
  RunOn(game, server, "application/octet-stream", kPicture);
  fusion_host::GameMemory block(std::string(16, '\xEE'));
  // A maximum of 15 is one byte short of the body, and the whole copy is refused rather than cut.
  // Zero is treated as a size that is too small, while a negative maximum and a zero address have
  // messages of their own.
  const struct {
    std::int32_t address;
    std::int32_t maximum;
    std::u16string message;
  } cases[] = {
      {block.Address(), 15,
       u"The response body is 16 bytes, more than the maximum of 15; nothing was copied."},
      {block.Address(), 0,
       u"The response body is 16 bytes, more than the maximum of 0; nothing was copied."},
      {block.Address(), -1, u"The maximum size -1 is negative."},
      {0, 16, u"The memory address is 0; give the address of a block of at least 16 bytes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fetchling_test::Narrow(c.message));
    // Cleared so that each case is compared with exactly one error.
    game.errors.clear();
    Copy(game, c.address, c.maximum);
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.message, kCopying}}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.Bytes()), 16), std::string(16, '\xEE'));
  }
}

TEST(ResponseBytes, NothingInMemoryIsReported) {
  QueryGame fresh;
  // Reading the size gives -1 and also raises an error, which is why the list below has the
  // counting error ahead of the copying one.
  EXPECT_EQ(fresh.Integer(fetchling_test::kResponseBodyByteCount), -1);
  fusion_host::GameMemory block(std::string(4, '\0'));
  Copy(fresh, block.Address(), 4);
  EXPECT_EQ(fresh.errors, (std::vector<ErrorEvent>{{u"No request has completed yet.", kCounting},
                                                   {u"No request has completed yet.", kCopying}}));

  fetchling_test::TempFolder folder;
  LoopbackServer server;
  QueryGame game;
  // Set before RunOn starts the query, so the picture goes to a file.
  game.DownloadTo((folder.Path() / "picture.png").string());
  RunOn(game, server, "image/png", kPicture);
  EXPECT_EQ(game.Integer(fetchling_test::kResponseBodyByteCount), -1);
  // The block is smaller than the 16-byte picture, yet the error expected is the one about the
  // file, not about the maximum.
  Copy(game, block.Address(), 4);
  const std::u16string inFile = u"The response was downloaded to a file, and so is not in memory.";
  EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{inFile, kCounting}, {inFile, kCopying}}));
}

}  // namespace
