// Which language object of the document is read: the one "Tavrin.ini" names, else the default.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "definition_scene.hpp"
#include "file_situations.hpp"

namespace fetchling_test {
namespace {

// Each language object has its own number of actions. "Nameless" has no "About"/"Name" text, so
// it is never the default; "Other" is.
constexpr const char* kThreeLanguages = R"({
  "Identifier": "LANG",
  "Nameless": {"About": {"Name": 7}, "Actions": [{}, {}, {}]},
  "Other": {"About": {"Name": "Other"}, "Actions": [{}, {}]},
  "UK English": {"About": {"Name": "UK"}, "Actions": [{}]}
})";

// What stands at the ini file's path.
enum class IniForm { File, Folder, AttributesUnreadable };

struct IniCase {
  std::string name;
  std::string libraryFolder;
  std::string iniPath;  // relative to the temp folder; empty: no ini file
  std::string iniText;
  int actions;  // of the language used
  std::vector<Box> boxes;
  IniForm form = IniForm::File;
};

// Places the ini file; what keeps an unreadable one so is returned, to be held while it is read.
std::optional<UnreadableAttributes> PlaceIni(const DefinitionScene& scene, const IniCase& c) {
  const std::filesystem::path path = std::filesystem::path(scene.TempPath()) / c.iniPath;
  switch (c.form) {
    case IniForm::File:
      scene.Write(c.iniPath, c.iniText);
      break;
    case IniForm::Folder:
      std::filesystem::create_directories(path);
      break;
    case IniForm::AttributesUnreadable:
      return UnreadableAttributes(path);
  }
  return std::nullopt;
}

void PrintTo(const IniCase& c, std::ostream* out) {
  *out << c.name;
}

class IniChoice : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniChoice, PicksTheLanguage) {
  const IniCase& c = GetParam();
  DefinitionScene scene(c.libraryFolder);
  scene.WriteBesideLibrary("Fetchling.EN.json", kThreeLanguages);
  std::optional<UnreadableAttributes> unreadable;
  if (!c.iniPath.empty()) unreadable = PlaceIni(scene, c);
  if (unreadable && !unreadable->Unavailable().empty()) GTEST_SKIP() << unreadable->Unavailable();
  ASSERT_EQ(scene.Initialize(), 0);
  // Every later reader looks at the ini file again, so only the load's own boxes are counted.
  EXPECT_EQ(scene.Boxes(), c.boxes);
  EXPECT_EQ(scene.Plugin().Infos().numActions, c.actions);
}

// An ini file beside a library in Extensions/.
IniCase BesideLibrary(std::string name, std::string text, int actions, std::vector<Box> boxes = {},
                      IniForm form = IniForm::File) {
  return {std::move(name),  "Extensions", "Extensions/Tavrin.ini", std::move(text), actions,
          std::move(boxes), form};
}

// A library in a "Unicode" folder, with an ini file naming "UK English" in `iniFolder`.
IniCase InUnicodeFolder(std::string name, std::string libraryFolder, const std::string& iniFolder,
                        int actions) {
  return {std::move(name),
          std::move(libraryFolder),
          iniFolder + "/Tavrin.ini",
          "Languages=UK English\r\n",
          actions,
          {}};
}

std::vector<IniCase> IniCases() {
  return {
      {"NoIniUsesFirstNamedLanguage", "Extensions", "", "", 2, {}},
      BesideLibrary("LaterItemMatchesIgnoringCase", "[Tavrin]\r\nLanguages= German;uk english\r\n",
                    1),
      BesideLibrary("SpacedForm", "Languages = Japanese; UK English\r\nOther=1\r\n", 1),
      BesideLibrary("FirstMatchingItemWinsEvenWithoutName", "Languages=Nameless;UK English", 3),
      // A file saved with bare line feeds ends the list at its line too.
      BesideLibrary("LineFeedEndsTheList", "Languages=UK English\nOther=1\n", 1),
      BesideLibrary("NoItemMatchesUsesDefault", "Languages=German;Identifier\r\n", 2),
      BesideLibrary("IniWithoutLanguagesLine", "[Tavrin]\r\nLanguage=UK English\r\n", 2,
                    {{"Languages not found in .ini file.", "Tavrin Debug CurrentLanguage()"}}),
      // Attributes that cannot be read are reported; a file that cannot be read is not.
      BesideLibrary("IniAttributesUnreadable", "", 2,
                    {{"Error opening Tavrin.ini.", "Tavrin SDK - Error"}},
                    IniForm::AttributesUnreadable),
      BesideLibrary("IniIsAFolder", "", 2, {}, IniForm::Folder),
      InUnicodeFolder("UnicodeFolderLooksInParent", "Extensions/Unicode", "Extensions", 1),
      InUnicodeFolder("UnicodeFolderIgnoresIniBesideLibrary", "Extensions/unicode",
                      "Extensions/unicode", 2),
  };
}

INSTANTIATE_TEST_SUITE_P(Definition, IniChoice, ::testing::ValuesIn(IniCases()),
                         [](const auto& info) { return info.param.name; });

struct DefaultCase {
  std::string name;
  std::string document;
  int actions;  // -1: no language object, loading fails
};

void PrintTo(const DefaultCase& c, std::ostream* out) {
  *out << c.name;
}

class DefaultLanguage : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultLanguage, FallsBackToLastMemberOrFails) {
  const DefaultCase& c = GetParam();
  DefinitionScene scene;
  scene.WriteBesideLibrary("Fetchling.EN.json", c.document);
  if (c.actions >= 0) {
    ASSERT_EQ(scene.Initialize(), 0);
    EXPECT_EQ(scene.Plugin().Infos().numActions, c.actions);
    EXPECT_EQ(scene.Boxes(), std::vector<Box>{});
    return;
  }
  EXPECT_EQ(scene.Initialize(), -1);
  EXPECT_EQ(scene.Boxes(),
            (std::vector<Box>{{"The JSON parser could not find the current language object.",
                               "Tavrin - Internal JSON error."}}));
  // The host is never handed a half-built record.
  EXPECT_THROW(scene.Plugin().Infos(), std::runtime_error);
  EXPECT_EQ(scene.HostRecord("GetActionInfos", 0), std::vector<std::uint16_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Definition, DefaultLanguage,
    ::testing::Values(
        DefaultCase{"OnlyNonLanguageMembers", R"({"Identifier": "X"})", -1},
        DefaultCase{"RootIsNotAnObject", R"([{"Actions": [{}]}])", -1},
        DefaultCase{"LastMemberIsNotAnObject", R"({"A": {"Actions": [{}]}, "Identifier": "X"})",
                    -1},
        DefaultCase{"NoNamedLanguageUsesLastMember",
                    R"({"Identifier": "X", "A": {"Actions": [{}]}, "B": {"Actions": [{}, {}]}})",
                    2}),
    [](const auto& info) { return info.param.name; });

// A failed load leaves nothing behind: once the document is mended, Initialize builds the record.
TEST(DefaultLanguageRecovery, LoadAfterFailedLoadSucceeds) {
  DefinitionScene scene;
  scene.WriteBesideLibrary("Fetchling.EN.json", R"({"Identifier": "X"})");
  ASSERT_EQ(scene.Initialize(), -1);
  scene.WriteBesideLibrary("Fetchling.EN.json", DocumentWith("Actions", "[{}]", "GOOD"));
  ASSERT_EQ(scene.Initialize(), 0);
  EXPECT_EQ(scene.Identifier(), "GOOD");
  EXPECT_EQ(scene.Plugin().Infos().numActions, 1);
}

}  // namespace
}  // namespace fetchling_test
