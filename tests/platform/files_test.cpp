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
  }
}

}  // namespace
