/*
 * Drives one copy of the plug-in for a test and turns what the host would see into plain values to
 * compare. A document has to be written before the Initialize that is meant to read it; FreshInfos
 * and HostRecord then ask the library's own exports, while Boxes gives the messages collected so
 * far. The two free functions build the JSON to write.
 */
#include "definition_scene.hpp"

#include <algorithm>

namespace fetchling_test {

// The host program's path is built from the copy's folder, so copy_ has to stay declared before
// program_.
DefinitionScene::DefinitionScene(const std::string& libraryFolder,
                                 std::optional<std::u16string> hostLanguage)
    : copy_(libraryFolder),
      libraryFolder_(libraryFolder),
      program_((copy_.Folder().Path() / kHostFolder / "Runtime.exe").string(),
               std::move(hostLanguage)) {}

void DefinitionScene::Write(const std::string& relative, const std::string& text) const {
  copy_.Folder().Write(relative, text);
}

void DefinitionScene::WriteBesideLibrary(const std::string& name, const std::string& text) const {
  Write(libraryFolder_ + "/" + name, text);
}

fusion::RunObjectInfos DefinitionScene::FreshInfos() {
  fusion::RunObjectInfos infos{};
  const auto get = Plugin().Export<fusion::GetRunObjectInfosFn>("GetRunObjectInfos");
  // Any answer but 1 gives a zeroed record, so a refused load shows as a null `actions`.
  if (get(&Plugin().Editor(), &infos) != 1) return {};
  return infos;
}

std::vector<std::uint16_t> DefinitionScene::HostRecord(const char* exportName, int number) {
  const std::uint16_t* words = Plugin().Export<fusion::GetAceInfosFn>(exportName)(
      &Plugin().Editor(), static_cast<std::int16_t>(number));
  if (words == nullptr) return {};
  // id, flags, paramCount, then the codes and as many reserved words.
  const int count = std::clamp<int>(static_cast<std::int16_t>(words[2]), 0, 16);
  // Two parameters give 3 + 2 * 2 = 7 words; the clamp bounds the copy at 35.
  return std::vector<std::uint16_t>(words, words + 3 + 2 * count);
}

std::vector<Box> DefinitionScene::Boxes() const {
  std::vector<Box> boxes;
  for (const fusion_host::MessageBoxText& box : boxes_.Boxes()) {
    boxes.emplace_back(box.text, box.caption);
  }
  return boxes;
}

std::string DocumentWith(std::string_view member, std::string_view array,
                         std::string_view identifier) {
  return "{\"Identifier\": \"" + std::string(identifier) +
         "\", \"L\": {\"About\": {\"Name\": \"Test\"}, \"" + std::string(member) +
         "\": " + std::string(array) + "}}";
}

std::string IdentifiedDocument(std::string_view identifier) {
  return DocumentWith("Actions", "[]", identifier);
}

}  // namespace fetchling_test
