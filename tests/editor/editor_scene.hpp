// One fresh copy of the plug-in as the host editor sees it: its own folder (with the document
// given written beside it, or the one it carries), an editor session with an editor data block,
// and every message box collected.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fusion_host/editor.hpp"
#include "fusion_host/menus.hpp"
#include "fusion_host/plugin.hpp"
#include "fusion_host/prop_values.hpp"
#include "fusion_host/system.hpp"
#include "support/plugin_copy.hpp"

namespace fetchling_test {

using Box = std::pair<std::string, std::string>;  // text, caption

class EditorScene {
 public:
  // `document` is written as Fetchling.json beside the library before it is loaded.
  explicit EditorScene(std::optional<std::string> document = std::nullopt);

  fusion_host::Plugin& Plugin() { return copy_.Load(); }
  fusion_host::EditorSession& Session() { return session_; }
  fusion::HostEditor* Host() { return &Plugin().Editor(); }
  const PluginCopy& Copy() const { return copy_; }
  template <typename Function>
  Function Export(const char* name) {
    return Plugin().Export<Function>(name);
  }

  // Boxes shown since the scene was made, or since the last call of TakeBoxes.
  std::vector<Box> TakeBoxes();

  // The property entry points on the session's editor data block.
  std::int32_t GetProperties();
  fusion_host::ValuePtr GetPropValue(std::uint32_t number);
  void SetPropValue(std::uint32_t number, const fusion_host::ValuePtr& value);
  std::int32_t GetPropCheck(std::uint32_t number);
  void SetPropCheck(std::uint32_t number, bool checked);
  // The block's bytes from offset 24 up to `propAreaEnd`.
  std::vector<std::uint8_t> Area();

  // A text entry point that writes into a buffer: its text (the buffer starts as "junk").
  std::u16string AceText(const char* exportName, int number, int size = 256);
  std::u16string ParamText(const char* exportName, int number, int param, int size = 256);
  fusion_host::OwnedMenu Menu(const char* exportName);

 private:
  PluginCopy copy_;
  fusion_host::ScopedHostProgram program_;
  fusion_host::MessageBoxCapture boxes_;
  std::size_t boxesTaken_ = 0;
  bool initialized_;
  fusion_host::EditorSession session_;
};

// A definition whose one language object "L" (with "About"/"Name" "Test") holds `members`, a
// piece of JSON object text such as "\"Properties\": [...]".
std::string DocumentWithMembers(const std::string& members);

// Property number of record position `position`.
constexpr std::uint32_t Property(std::uint32_t position) {
  return fusion::kPropertyIdBase + position;
}

}  // namespace fetchling_test
