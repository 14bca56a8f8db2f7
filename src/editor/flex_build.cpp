/*
 * Finds the Flash folder through the same sibling search as the definition document and copies a
 * folder tree entry by entry, recursing into sub-folders with a depth count.
 */
#include "editor/flex_build.hpp"

#include <optional>
#include <vector>

#include "definition/definition_source.hpp"
#include "platform/folders.hpp"

namespace fetchling::editor {
namespace {

// A folder tree deeper than this is a loop of links, not something to copy.
constexpr int kMaxDepth = 64;

void CopyContents(const std::string& folder, const std::string& destination, int depth) {
  // The top folder has depth 0, so levels 0 to 64 are copied and anything deeper is left out
  // silently.
  if (depth > kMaxDepth) return;
  const std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder);
  if (!entries) return;
  for (const platform::FolderEntry& entry : *entries) {
    // Also keeps out "." and "..", which would lead the recursion back into the same folder or its
    // parent.
    if (entry.name.empty() || entry.name[0] == '.') continue;
    const std::string source = folder + "/" + entry.name;
    // `destination` already ends with a separator while `folder` does not, hence the different
    // joining.
    const std::string target = destination + entry.name;
    if (entry.directory) {
      // When the sub-folder cannot be made, its whole contents are skipped and the loop goes on
      // with the next entry.
      if (platform::CreateFolder(target)) CopyContents(source, target + "/", depth + 1);
    } else {
      platform::CopyFileReplacing(source, target);
    }
  }
}

}  // namespace

std::string FindFlashFolder() {
  const std::string found =
      definition::LocateSiblingFile(definition::ChooseLanguageCode() + ".Flash");
  return found.empty() ? definition::LocateSiblingFile("Flash") : found;
}

void CopyFolderContents(const std::string& folder, const std::string& destination) {
  CopyContents(folder, destination, 0);
}

}  // namespace fetchling::editor
