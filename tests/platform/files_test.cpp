// File services keep the Windows behaviour the plug-in relies on.
#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "pipes_and_devices.hpp"
#include "platform/file.hpp"
#include "platform/system_error.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::platform::GetFileAttributes;
using fetchling::platform::kErrorAccessDenied;
using fetchling::platform::kErrorFileNotFound;
using fetchling::platform::kErrorPathNotFound;
using fetchling::platform::kErrorSuccess;
using fetchling::platform::ReadWholeFile;

// Every write bit cleared: what Windows shows as read-only.
void MakeReadOnly(const std::filesystem::path& path) {
  // The remove option takes away just the three named bits and leaves the others, so the file can
  // still be read. With the default option the permissions would become these write bits alone.
  std::filesystem::permissions(path,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
}

// Each row is a path built from the real temporary folder, and both GetFileAttributes and
// FileExists have to agree with it on whether something is there.
TEST(Files, AttributesTellMissingFilesFromMissingFolders) {
  fetchling_test::TempFolder folder;
  const std::string file = folder.Write("data.bin", "x").string();
  const std::filesystem::path readOnly = folder.Write("locked.txt", "x");
  MakeReadOnly(readOnly);
  const std::string base = folder.Path().string();

  // The columns are not all checked in each row: error counts only where found is false, directory
  // and readOnly only where it is true. The other values are fillers.
  const struct {
    std::string path;
    bool found;
    std::uint32_t error;
    bool directory;
    bool readOnly;
  } cases[] = {
      {file, true, 0, false, false},
      {readOnly.string(), true, 0, false, true},  // read-only even for root
      {base, true, 0, true, false},
      {base + "\\data.bin", true, 0, false, false},  // either separator
      {base + "/missing.txt", false, kErrorFileNotFound, false, false},
      {base + "/no/such/folder/file.txt", false, kErrorPathNotFound, false, false},
      {file + "/file.txt", false, kErrorPathNotFound, false, false},  // a file is no folder
      {"", false, kErrorPathNotFound, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto result = GetFileAttributes(c.path);
    // An ASSERT, because the branch for found paths dereferences attributes, which must not happen
    // on an empty optional.
    ASSERT_EQ(result.attributes.has_value(), c.found);
    EXPECT_EQ(fetchling::platform::FileExists(c.path), c.found);
    if (c.found) {
      EXPECT_EQ(result.attributes->directory, c.directory);
      EXPECT_EQ(result.attributes->readOnly, c.readOnly);
    } else {
      // The code depends on the parent: "missing.txt" directly in the folder gives
      // kErrorFileNotFound, while a missing folder on the way, or a file in a folder's place,
      // gives kErrorPathNotFound.
      EXPECT_EQ(result.error, c.error);
    }
  }
  EXPECT_TRUE(fetchling::platform::IsWritable(file));
  EXPECT_FALSE(fetchling::platform::IsWritable(readOnly.string()));
  EXPECT_FALSE(fetchling::platform::IsWritable(base + "/missing.txt"));
  // Windows deletes no read-only file, and so would not clear the folder.
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// The rows share one file and depend on their order: the first deletes it, and the second expects
// it to be gone. Swapping them would fail both.
TEST(Files, DeletionAnswersWindowsCodes) {
  fetchling_test::TempFolder folder;
  const std::string file = folder.Write("doomed.txt", "x").string();
  const std::string base = folder.Path().string();
  const struct {
    std::string path;
    std::uint32_t error;
  } cases[] = {
      {file, kErrorSuccess},
      {file, kErrorFileNotFound},  // gone by now
      {base + "/no/such/folder/file.txt", kErrorPathNotFound},
      {base, kErrorAccessDenied},  // a folder is not deleted as a file
      {"", kErrorPathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fetchling::platform::DeleteFile(c.path), c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  // The code alone would not show that a refused deletion left the folder in place.
  EXPECT_TRUE(std::filesystem::is_directory(base));
}

TEST(Files, WholeFileReadsKeepEveryByte) {
  fetchling_test::TempFolder folder;
  // The explicit length keeps the NUL inside the string: a, NUL, b, CR, LF and 0xFF make 6 bytes.
  // Built from the bare literal, it would end after the "a".
  const std::string bytes("a\0b\r\n\xff", 6);
  EXPECT_EQ(ReadWholeFile(folder.Write("raw.bin", bytes).string()), bytes);
  // An empty file gives an engaged optional holding an empty string, so callers can tell it from a
  // missing file, which gives nullopt.
  EXPECT_EQ(ReadWholeFile(folder.Write("empty", "").string()), std::string());
  EXPECT_EQ(ReadWholeFile(folder.Path().string() + "/missing"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(folder.Path().string()), std::nullopt) << "a folder is no file";
}

// A pipe nobody writes to would block the opening thread for ever; a device may never end.
TEST(Files, OnlyRegularFilesAreReadAndNoneIsWaitedOn) {
  fetchling_test::TempFolder folder;
  // Declared after the folder, so it goes first, and it has to stay alive through both loops: on
  // Windows the pipe exists only while this object holds its handle.
  const fetchling_test::SpecialFiles special(folder);
  const std::string file = folder.Write("file", "x").string();
  // The flag is the one answer expected from all four functions below, so a path that one of them
  // accepts and another refuses fails the test.
  std::vector<std::pair<std::string, bool>> cases = {
      {file, true}, {folder.Path().string(), false}, {folder.Path().string() + "/missing", false}};
  for (const std::string& path : special.Paths()) cases.emplace_back(path, false);
  for (const auto& [path, regular] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(fetchling::platform::IsRegularFile(path), regular);
    EXPECT_EQ(ReadWholeFile(path).has_value(), regular);
    EXPECT_EQ(fetchling::platform::OpenFileToRead(path).IsOpen(), regular);
    EXPECT_EQ(fetchling::platform::RegularFileSize(path).has_value(), regular);
  }
  // Nor is one written to, as a download continued there would be.
  for (const std::string& path : special.Paths()) {
    SCOPED_TRACE(path);
    const fetchling::platform::CreatedFile opened = fetchling::platform::OpenFileAt(path, true);
    EXPECT_FALSE(opened.file.IsOpen());
    // Just a code other than success is asked for, not a particular one.
    EXPECT_NE(opened.error, kErrorSuccess);
  }
}

TEST(Files, FilesOpenedToReadAreReadFromAnyOffset) {
  fetchling_test::TempFolder folder;
  const std::string bytes("0123456789", 10);
  fetchling::platform::File file =
      fetchling::platform::OpenFileToRead(folder.Write("digits", bytes).string());
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 10u);
  // The file holds 10 bytes, so 5 asked for at offset 8 give the 2 that are left, "89". Offset 10,
  // right at the end, and 25, far past it, give 0 bytes and no failure.
  const struct {
    std::uint64_t offset;
    std::size_t count;
    std::string read;
  } cases[] = {{0, 10, bytes}, {3, 4, "3456"}, {8, 5, "89"}, {10, 1, ""}, {25, 1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // Filled with question marks, so that a read that reports a count without storing the bytes
    // does not match the expected digits.
    std::string read(c.count, '?');
    EXPECT_EQ(file.ReadAt(c.offset, read.data(), c.count), c.read.size());
    EXPECT_EQ(read.substr(0, c.read.size()), c.read);
  }
  file.Close();
  char byte = 0;
  EXPECT_EQ(file.ReadAt(0, &byte, 1), std::nullopt) << "a closed file reads nothing";

  // Where the system has no such file, as on Windows, the optional is empty and this check is
  // skipped.
  if (const auto sizeless = fetchling_test::SizelessFile()) {
    EXPECT_EQ(fetchling::platform::OpenFileToRead(*sizeless).Size(), std::nullopt);
  }
}

}  // namespace
