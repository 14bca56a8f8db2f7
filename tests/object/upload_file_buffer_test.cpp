// A body file as the library's request stream: its blocks are read at once, from where it was
// sought to (a request sent again starts over), and it ends where the file did when it was opened.
#include "query/upload_file_buffer.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/pipes_and_devices.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::query::UploadFileBuffer;

// Reads a block as the library does; the task must be done when it is handed over.
std::string Read(concurrency::streams::streambuf<std::uint8_t>& buffer, std::size_t count) {
  std::string block(count, '?');
  pplx::task<size_t> read = buffer.getn(reinterpret_cast<std::uint8_t*>(block.data()), count);
  EXPECT_TRUE(read.is_done()) << "read on the caller's thread";
  block.resize(read.get());
  return block;
}

TEST(UploadFileBuffer, ReadsBlocksFromWhereItWasSoughtTo) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path path = folder.Write("body.bin", "0123456789");
  const std::shared_ptr<UploadFileBuffer> file = UploadFileBuffer::Open(path.string());
  ASSERT_NE(file, nullptr);
  concurrency::streams::streambuf<std::uint8_t> buffer(file);
  EXPECT_EQ(buffer.size(), 10u);
  EXPECT_EQ(Read(buffer, 4), "0123");
  EXPECT_EQ(Read(buffer, 4), "4567");
  // The file grows after it was opened: the body stays the size the request announced.
  std::ofstream(path, std::ios::binary | std::ios::app) << "abc";
  EXPECT_EQ(Read(buffer, 4), "89");
  EXPECT_EQ(Read(buffer, 4), "");

  const auto in = std::ios_base::in;
  EXPECT_EQ(buffer.seekpos(0, in), 0);
  EXPECT_EQ(Read(buffer, 3), "012") << "a request sent again reads from the start";
  EXPECT_EQ(buffer.seekoff(-2, std::ios_base::end, in), 8);
  EXPECT_EQ(buffer.seekoff(-1, std::ios_base::cur, in), 7);
  EXPECT_EQ(Read(buffer, 10), "789");
  EXPECT_EQ(buffer.seekpos(11, in), -1) << "past the end";
  EXPECT_EQ(buffer.seekoff(-1, std::ios_base::beg, in), -1) << "before the start";
  EXPECT_EQ(buffer.getpos(in), 10) << "a refused seek leaves the position";
}

TEST(UploadFileBuffer, OnlyRegularFilesThatTellTheirSizeOpen) {
  fetchling_test::TempFolder folder;
  const fetchling_test::SpecialFiles special(folder);
  std::vector<std::string> paths = special.Paths();
  paths.insert(paths.end(), {folder.Path().string(), (folder.Path() / "missing").string()});
  if (const auto sizeless = fetchling_test::SizelessFile()) paths.push_back(*sizeless);
  for (const std::string& path : paths) {
    EXPECT_EQ(UploadFileBuffer::Open(path), nullptr) << path;
  }
  EXPECT_NE(UploadFileBuffer::Open(folder.Write("empty", "").string()), nullptr);
}

}  // namespace
