// The platform layer's folder services: listing, creation and copying.
#include "platform/folders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "support/temp_folder.hpp"

namespace fetchling::platform {
namespace {

using fetchling_test::ReadFile;

using fetchling_test::TempFolder;

// The listing covers one level: sub appears but sub/b.txt does not. The system's own . and ..
// entries are kept, so a caller that walks a tree has to skip those two itself.
TEST(Folders, ListingShowsEveryEntryAsTheSystemDoes) {
  TempFolder folder;
  folder.Write("a.txt", "a");
  folder.Write(".hidden", "h");
  folder.Write("sub/b.txt", "b");
  const std::optional<std::vector<FolderEntry>> entries = ListFolder(folder.Path().string());
  ASSERT_TRUE(entries);
  std::vector<std::string> seen;
  for (const FolderEntry& entry : *entries) {
    seen.push_back(entry.name + (entry.directory ? "/" : ""));
  }
  // The order of a listing is not relied on, so the names are sorted; ../ precedes ./ because '.'
  // (0x2E) is less than '/' (0x2F).
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"../", "./", ".hidden", "a.txt", "sub/"}));
  // A missing folder gives an empty optional, which differs from an empty list.
  EXPECT_FALSE(ListFolder((folder.Path() / "missing").string()));
}

TEST(Folders, CreationAcceptsAnExistingFolderOnly) {
  TempFolder folder;
  const std::string made = (folder.Path() / "made").string();
  EXPECT_TRUE(CreateFolder(made));
  EXPECT_TRUE(std::filesystem::is_directory(made));
  EXPECT_TRUE(CreateFolder(made)) << "it exists already";
  folder.Write("file", "x");
  // A file already holding the name counts as failure, and so does a missing parent: only the last
  // folder of a path is created.
  EXPECT_FALSE(CreateFolder((folder.Path() / "file").string()));
  EXPECT_FALSE(CreateFolder((folder.Path() / "no/such/parent").string()));
}

TEST(Folders, CopyReplacesAFileOfTheSameName) {
  TempFolder folder;
  folder.Write("from.txt", "new");
  folder.Write("to.txt", "old");
  EXPECT_TRUE(CopyFileReplacing((folder.Path() / "from.txt").string(),
                                (folder.Path() / "to.txt").string()));
  EXPECT_EQ(ReadFile(folder.Path() / "to.txt"), "new");
  // A missing source is reported through the return value.
  EXPECT_FALSE(
      CopyFileReplacing((folder.Path() / "missing").string(), (folder.Path() / "x.txt").string()));
  // Backslashes separate folders too.
  EXPECT_TRUE(CopyFileReplacing(folder.Path().string() + "\\from.txt",
                                folder.Path().string() + "\\copy.txt"));
  EXPECT_EQ(ReadFile(folder.Path() / "copy.txt"), "new");
}

}  // namespace
}  // namespace fetchling::platform
