// The extra files of a Flash build (PrepareFlexBuild).
#pragma once

#include <string>

namespace fetchling::editor {

// The folder named after the library with "<language>.Flash", else "Flash", in the six places
// where the definition document is looked for; empty when there is none.
std::string FindFlashFolder();

// Copies the contents of `folder` into `destination`, a prefix that ends with a separator:
// every entry whose name does not begin with a dot, sub-folders made anew and copied in the same
// way, files replacing files of the same name. Failures of single copies are ignored.
void CopyFolderContents(const std::string& folder, const std::string& destination);

}  // namespace fetchling::editor
