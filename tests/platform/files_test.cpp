// File services keep the Windows behaviour the plug-in relies on.
#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/file.hpp"
#include "platform/system_error.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::platform::GetFileAttributes;
using fetchling::platform::ReadWholeFile;

TEST(Files, AttributesTellMissingFilesFromMissingFolders) {
  fetchling_test::TempFolder folder;
  const std::string file = folder.Write("data.bin", "x").string();
  const std::string readOnly = folder.Write("locked.txt", "x").string();
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  const std::string base = folder.Path().string();

  const struct {
    std::string path;
    bool found;
    std::uint32_t error;
    bool directory;
    bool readOnly;
  } cases[] = {
      {file, true, 0, false, false},
      {readOnly, true, 0, false, true},  // read-only even for root
      {base, true, 0, true, false},
      {base + "\\data.bin", true, 0, false, false},  // either separator
      {base + "/missing.txt", false, fetchling::platform::kErrorFileNotFound, false, false},
      {base + "/no/such/folder/file.txt", false, fetchling::platform::kErrorPathNotFound, false,
       false},
      {"", false, fetchling::platform::kErrorFileNotFound, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto result = GetFileAttributes(c.path);
    ASSERT_EQ(result.attributes.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(result.attributes->directory, c.directory);
      EXPECT_EQ(result.attributes->readOnly, c.readOnly);
    } else {
      EXPECT_EQ(result.error, c.error);
    }
  }
}

TEST(Files, WholeFileReadsKeepEveryByte) {
  fetchling_test::TempFolder folder;
  const std::string bytes("a\0b\r\n\xff", 6);
  EXPECT_EQ(ReadWholeFile(folder.Write("raw.bin", bytes).string()), bytes);
  EXPECT_EQ(ReadWholeFile(folder.Write("empty", "").string()), std::string());
  EXPECT_EQ(ReadWholeFile(folder.Path().string() + "/missing"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(folder.Path().string()), std::nullopt) << "a folder is no file";
}

TEST(Files, OnlyRegularFilesAreReadAndNoneIsWaitedOn) {
  fetchling_test::TempFolder folder;
  // A pipe nobody writes to would block the opening thread for ever.
  const std::string pipe = folder.Path().string() + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  const std::string file = folder.Write("file", "x").string();
  const struct {
    std::string path;
    bool regular;
  } cases[] = {
      {file, true},
      {pipe, false},
      {"/dev/zero", false},  // no end
      {"/dev/null", false},
      {folder.Path().string(), false},
      {folder.Path().string() + "/missing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fetchling::platform::IsRegularFile(c.path), c.regular);
    EXPECT_EQ(ReadWholeFile(c.path).has_value(), c.regular);
    EXPECT_EQ(fetchling::platform::OpenFileToRead(c.path).IsOpen(), c.regular);
  }
}

TEST(Files, FilesOpenedToReadAreReadFromAnyOffset) {
  fetchling_test::TempFolder folder;
  const std::string bytes("0123456789", 10);
  fetchling::platform::File file =
      fetchling::platform::OpenFileToRead(folder.Write("digits", bytes).string());
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 10u);
  const struct {
    std::uint64_t offset;
    std::size_t count;
    std::string read;
  } cases[] = {{0, 10, bytes}, {3, 4, "3456"}, {8, 5, "89"}, {10, 1, ""}, {25, 1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    std::string read(c.count, '?');
    EXPECT_EQ(file.ReadAt(c.offset, read.data(), c.count), c.read.size());
    EXPECT_EQ(read.substr(0, c.read.size()), c.read);
  }
  // The system's own files pass for regular ones but cannot tell how long they are.
  EXPECT_EQ(fetchling::platform::OpenFileToRead("/proc/self/status").Size(), std::nullopt);
  file.Close();
  char byte = 0;
  EXPECT_EQ(file.ReadAt(0, &byte, 1), std::nullopt) << "a closed file reads nothing";
}

}  // namespace
