// Where the definition document and the icon come from: a file named after the library in one of
// six places, else the library's own resource.
#pragma once

#include <optional>
#include <string>

namespace fetchling::definition {

// "EN", "FR" or "JP", from the host program's string 720; chosen again at each Initialize.
std::string ChooseLanguageCode();

// The library's file name without folder and extension; it opens the captions of error boxes.
std::string ModuleBaseName();

// The first existing file named after the library with `suffix` in place of its extension,
// beside the library, in the host program's folder, or in its Data/Runtime folder; empty if none.
std::string LocateSiblingFile(const std::string& suffix);

struct LoadedBytes {
  std::string bytes;
  bool fromFile = false;
};

// A sibling file with "<languageCode>.<suffix>", then with "<suffix>", else the library resource
// of type "KOBL" with the given number. A file that is found but cannot be read gives nothing,
// and the resource is then not tried.
std::optional<LoadedBytes> LoadSiblingOrResource(const std::string& languageCode,
                                                 const std::string& suffix, int resourceNumber);

}  // namespace fetchling::definition
