// One fresh copy of the plug-in as a definition test sees it: its own folder, a host program at
// <temp>/Game/Runtime.exe, and every message box it shows collected.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fusion_host/plugin.hpp"
#include "fusion_host/system.hpp"
#include "support/plugin_copy.hpp"

namespace fetchling_test {

// Where the plug-in looks for its definition besides its own folder.
inline constexpr const char* kHostFolder = "Game";
inline constexpr const char* kRuntimeFolder = "Game/Data/Runtime";

using Box = std::pair<std::string, std::string>;  // text, caption

class DefinitionScene {
 public:
  // The library lies in <temp>/<libraryFolder>/Fetchling.mfx.
  explicit DefinitionScene(const std::string& libraryFolder = "Extensions",
                           std::optional<std::u16string> hostLanguage = std::nullopt);

  // Writes a file at a path relative to the temp folder.
  void Write(const std::string& relative, const std::string& text) const;
  // Writes a file beside the library.
  void WriteBesideLibrary(const std::string& name, const std::string& text) const;
  std::string LibraryFolder() const { return libraryFolder_; }
  std::string TempPath() const { return copy_.Folder().Path().string(); }

  fusion_host::Plugin& Plugin() { return copy_.Load(); }
  std::int32_t Initialize() { return Plugin().Initialize(); }
  // GetRunObjectInfos asked anew (the host stand-in keeps its first answer).
  fusion::RunObjectInfos FreshInfos();
  std::string Identifier() { return std::string(Plugin().Infos().identifier, 4); }

  // The host-visible record of entry `number` through the export named, e.g. "GetActionInfos";
  // empty when the export gives null.
  std::vector<std::uint16_t> HostRecord(const char* exportName, int number);
  std::vector<Box> Boxes() const;

 private:
  PluginCopy copy_;
  std::string libraryFolder_;
  fusion_host::ScopedHostProgram program_;
  fusion_host::MessageBoxCapture boxes_;
};

// A definition whose one language object (named "L", with an "About"/"Name") holds `member`
// (e.g. "Actions") set to the JSON text `array`.
std::string DocumentWith(std::string_view member, std::string_view array,
                         std::string_view identifier = "TEST");
// A definition with no entries, told apart by its identifier.
std::string IdentifiedDocument(std::string_view identifier);

}  // namespace fetchling_test
