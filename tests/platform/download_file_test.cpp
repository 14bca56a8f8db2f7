// The file a download is written to: made beside its target, moved over it only once complete,
// or continued in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file.hpp"
#include "platform/files.hpp"
#include "platform/system_error.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::platform::CreatedFile;
using fetchling::platform::CreateFileBeside;
using fetchling::platform::kErrorSuccess;
using fetchling::platform::ReplaceFile;
using fetchling_test::ReadFile;

// The download goes to a separate file, and the target changes in one step at ReplaceFile. An
// interrupted download therefore leaves the old content alone.
TEST(DownloadFile, ReplacesItsTargetOnlyWhenMoved) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path target = folder.Write("save.dat", "old");
  CreatedFile part = CreateFileBeside(target.string());
  ASSERT_TRUE(part.file.IsOpen());
  EXPECT_EQ(part.error, kErrorSuccess);
  const std::filesystem::path partPath(part.path);
  // Both files must share a folder, so the final move doesn't have to cross from one volume to
  // another.
  EXPECT_TRUE(std::filesystem::equivalent(partPath.parent_path(), target.parent_path()));
  const std::string name = partPath.filename().string();
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test.
  EXPECT_EQ(name.rfind("save.dat.", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 5), ".part") << name;
  // The first part file still exists at this point, so two downloads to one target must not end up
  // with the same name.
  EXPECT_NE(CreateFileBeside(target.string()).path, part.path) << "each download its own file";

  EXPECT_EQ(part.file.Write("new", 3), kErrorSuccess);
  EXPECT_EQ(ReadFile(target), "old") << "the target keeps what it had while the body arrives";
  // The file is closed before it is moved, since Windows can refuse to rename a file that is still
  // open.
  EXPECT_EQ(part.file.Close(), kErrorSuccess);
  EXPECT_EQ(ReplaceFile(part.path, target.string()), kErrorSuccess);
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_FALSE(std::filesystem::exists(partPath));
}

// The three cases are a target that is a folder, a source that doesn't exist and a target whose
// folder is missing, each with its own error code. The first and last use the same source, so a
// failed move that consumed it would also show up in the last case.
TEST(DownloadFile, AFailedMoveLeavesBothFiles) {
  fetchling_test::TempFolder folder;
  const std::string part = folder.Write("body.part", "new").string();
  const std::string base = folder.Path().string();
  std::filesystem::create_directories(folder.Path() / "folder");
  const struct {
    std::string from;
    std::string to;
    std::uint32_t error;
  } cases[] = {
      {part, base + "/folder", fetchling::platform::kErrorAccessDenied},
      {base + "/missing.part", base + "/target", fetchling::platform::kErrorFileNotFound},
      {part, base + "/no/such/folder/target", fetchling::platform::kErrorPathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(ReplaceFile(c.from, c.to), c.error);
  }
  EXPECT_EQ(ReadFile(part), "new");
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "folder"));
}

// A failed creation hands back an empty path along with the error, so the caller has no leftover
// file to remove.
TEST(DownloadFile, NoFileBesideATargetInAMissingFolder) {
  fetchling_test::TempFolder folder;
  const CreatedFile part = CreateFileBeside(folder.Path().string() + "/no/such/folder/save.dat");
  EXPECT_FALSE(part.file.IsOpen());
  EXPECT_TRUE(part.path.empty());
  EXPECT_EQ(part.error, fetchling::platform::kErrorPathNotFound);
}

// Writing "de" to a file holding "abc" gives "abcde" when appending and "de" when not, because the
// old content is dropped on opening.
TEST(DownloadFile, AResumedFileIsContinuedOrEmptied) {
  fetchling_test::TempFolder folder;
  const std::string path = folder.Write("resumed.part", "abc").string();
  const struct {
    bool append;
    std::string after;
  } cases[] = {{true, "abcde"}, {false, "de"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.append);
    // The content is put back for each case, as the previous one has changed the file.
    folder.Write("resumed.part", "abc");
    CreatedFile opened = fetchling::platform::OpenFileAt(path, c.append);
    ASSERT_TRUE(opened.file.IsOpen());
    EXPECT_EQ(opened.file.Write("de", 2), kErrorSuccess);
    EXPECT_EQ(opened.file.Close(), kErrorSuccess);
    EXPECT_EQ(ReadFile(path), c.after);
  }
  // Asking to append doesn't require an existing file, but its folder must exist: the missing file
  // is created here, while the path below fails with the path error.
  CreatedFile created = fetchling::platform::OpenFileAt(folder.Path().string() + "/new.part", true);
  EXPECT_TRUE(created.file.IsOpen()) << "a missing file is made";
  const CreatedFile nowhere =
      fetchling::platform::OpenFileAt(folder.Path().string() + "/no/such/new.part", true);
  EXPECT_FALSE(nowhere.file.IsOpen());
  EXPECT_EQ(nowhere.error, fetchling::platform::kErrorPathNotFound);
}

}  // namespace
