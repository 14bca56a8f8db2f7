/*
 * Finds and loads the files that belong to the library, building their paths by replacing the
 * extension of its own path. LoadSiblingOrResource drives the search: it calls LocateSiblingFile
 * with the language code, then without it, and turns to the resource only when both find nothing.
 * No result is kept here, so each call searches afresh.
 */
#include "definition/definition_source.hpp"

#include <cstdlib>

#include "platform/files.hpp"
#include "platform/module.hpp"
#include "platform/resources.hpp"
#include "text/utf.hpp"

namespace fetchling::definition {
namespace {

constexpr unsigned kLanguageStringId = 720;

std::size_t LastSeparator(const std::string& path) {
  return path.find_last_of("/\\");
}

std::string FileNamePart(const std::string& path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::string ChooseLanguageCode() {
  const std::string number = text::Utf16ToUtf8(platform::HostProgramString(kLanguageStringId));
  // Text that does not start with a number reads as 0 and so falls to "EN".
  switch (std::strtol(number.c_str(), nullptr, 10)) {
    case 1036:
      return "FR";
    case 1041:
      return "JP";
    default:
      return "EN";
  }
}

std::string ModuleBaseName() {
  std::string name = FileNamePart(platform::ModulePath());
  // Only the last extension goes: "Lib.v2.dll" gives "Lib.v2".
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string LocateSiblingFile(const std::string& suffix) {
  std::string path = platform::ModulePath();
  const std::size_t dot = path.find_last_of('.');
  // In "C:/my.dir/Lib" the last dot belongs to a folder. Without this test the replacement below
  // would cut the path inside that folder's name.
  if (dot == std::string::npos ||
      (LastSeparator(path) != std::string::npos && dot < LastSeparator(path))) {
    return {};
  }
  // The dot itself stays, so "Lib.dll" with the suffix "EN.Flash" becomes "Lib.EN.Flash".
  path.replace(dot + 1, std::string::npos, suffix);
  if (platform::FileExists(path)) return path;

  const std::string name = FileNamePart(path);
  std::string hostFolder = platform::HostProgramPath();
  const std::size_t separator = LastSeparator(hostFolder);
  if (separator == std::string::npos) return {};
  // Drops the separator as well; the candidates below put their own slash back.
  hostFolder.resize(separator);
  for (const std::string& candidate :
       {hostFolder + "/" + name, hostFolder + "/Data/Runtime/" + name}) {
    if (platform::FileExists(candidate)) return candidate;
  }
  return {};
}

std::optional<LoadedBytes> LoadSiblingOrResource(const std::string& languageCode,
                                                 const std::string& suffix, int resourceNumber) {
  std::string path = LocateSiblingFile(languageCode + "." + suffix);
  if (path.empty()) path = LocateSiblingFile(suffix);
  if (!path.empty()) {
    std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return LoadedBytes{std::move(*bytes), true};
  }
  std::optional<platform::ByteView> resource =
      platform::FindLibraryResource("KOBL", resourceNumber);
  if (!resource) return std::nullopt;
  // The bytes are copied, so the result does not depend on the resource view.
  return LoadedBytes{std::string(reinterpret_cast<const char*>(resource->data), resource->size),
                     false};
}

}  // namespace fetchling::definition
