/*
 * Sets up one plug-in copy for a test and drives its exported entry points with the host structure
 * and the session's editor data block. Construction follows the order of the members: the document
 * is written first, then message boxes are captured, then the library is loaded and initialised,
 * and last the session gets its data block. The wrappers look an export up by name and turn raw
 * pointers and buffers into values that the tests can compare.
 */
#include "editor_scene.hpp"

#include <stdexcept>

namespace fetchling_test {
namespace {

const std::u16string kJunk = u"junk";

// Does its writing inside the initializer of program_, because that runs before initialized_ loads
// the library.
std::string WrittenDocument(PluginCopy& copy, const std::optional<std::string>& document) {
  if (document) copy.Folder().Write("Extensions/Fetchling.json", *document);
  return (copy.Folder().Path() / "Game" / "Runtime.exe").string();
}

}  // namespace

EditorScene::EditorScene(std::optional<std::string> document)
    : program_(WrittenDocument(copy_, document)),
      initialized_(copy_.Load().Initialize() == 0),
      session_(copy_.Load()) {
  if (!initialized_) throw std::runtime_error("the plug-in did not initialise");
  session_.NewEditData();
}

std::vector<Box> EditorScene::TakeBoxes() {
  std::vector<Box> boxes;
  // Boxes() gives the whole list, so boxesTaken_ marks where the last call stopped: after two
  // boxes were taken, a third is returned alone.
  const std::vector<fusion_host::MessageBoxText> all = boxes_.Boxes();
  for (std::size_t i = boxesTaken_; i < all.size(); ++i) {
    boxes.emplace_back(all[i].text, all[i].caption);
  }
  boxesTaken_ = all.size();
  return boxes;
}

std::int32_t EditorScene::GetProperties() {
  return Export<fusion::GetPropertiesFn>("GetProperties")(Host(), session_.EditData(), 0);
}

fusion_host::ValuePtr EditorScene::GetPropValue(std::uint32_t number) {
  return fusion_host::ValuePtr(
      Export<fusion::GetPropValueFn>("GetPropValue")(Host(), session_.EditData(), number));
}

void EditorScene::SetPropValue(std::uint32_t number, const fusion_host::ValuePtr& value) {
  Export<fusion::SetPropValueFn>("SetPropValue")(Host(), session_.EditData(), number, value.get());
}

std::int32_t EditorScene::GetPropCheck(std::uint32_t number) {
  return Export<fusion::GetPropCheckFn>("GetPropCheck")(Host(), session_.EditData(), number);
}

void EditorScene::SetPropCheck(std::uint32_t number, bool checked) {
  Export<fusion::SetPropCheckFn>("SetPropCheck")(Host(), session_.EditData(), number,
                                                 checked ? 1 : 0);
}

std::vector<std::uint8_t> EditorScene::Area() {
  const std::vector<std::uint8_t> bytes = session_.EditDataBytes();
  const std::uint32_t end = session_.EditData()->propAreaEnd;
  // An end of 0 lies below the offset and reads as an empty area; an end of 40 gives the 16 bytes
  // from 24 to 39.
  if (end < fusion::kPropertyAreaOffset || end > bytes.size()) return {};
  return std::vector<std::uint8_t>(bytes.begin() + fusion::kPropertyAreaOffset,
                                   bytes.begin() + end);
}

std::u16string EditorScene::AceText(const char* exportName, int number, int size) {
  // The extra element stays null, so the text ends even when an entry point fills all size
  // characters.
  std::u16string buffer(std::size_t(size) + 1, u'\0');
  buffer.replace(0, kJunk.size(), kJunk);
  Export<fusion::GetAceStringFn>(exportName)(Host(), static_cast<std::int16_t>(number),
                                             buffer.data(), static_cast<std::int16_t>(size));
  return std::u16string(buffer.c_str());
}

std::u16string EditorScene::ParamText(const char* exportName, int number, int param, int size) {
  std::u16string buffer(std::size_t(size) + 1, u'\0');
  buffer.replace(0, kJunk.size(), kJunk);
  Export<fusion::GetAceParamTextFn>(exportName)(Host(), static_cast<std::int16_t>(number),
                                                static_cast<std::int16_t>(param), buffer.data(),
                                                static_cast<std::int16_t>(size));
  return std::u16string(buffer.c_str());
}

fusion_host::OwnedMenu EditorScene::Menu(const char* exportName) {
  return fusion_host::OwnedMenu(
      Export<fusion::GetMenuFn>(exportName)(Host(), nullptr, session_.EditData()));
}

std::string DocumentWithMembers(const std::string& members) {
  // "L" is the third root member here, and members follows a comma, so it must not be empty.
  return R"({"Identifier": "TEST", "Dependencies": "", "L": {"About": {"Name": "Test"}, )" +
         members + "}}";
}

}  // namespace fetchling_test
