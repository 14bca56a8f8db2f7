// Where the definition document is looked for: six places, a file before the resource, and the
// host's language choosing the qualified name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "definition_scene.hpp"
#include "file_situations.hpp"

namespace fetchling_test {
namespace {

// Each candidate file carries its own identifier.
struct Candidate {
  const char* identifier;
  const char* folder;  // nullptr: beside the library
  const char* name;
};

const Candidate kCandidates[] = {
    {"LIBE", nullptr, "Fetchling.EN.json"},        {"HSTE", kHostFolder, "Fetchling.EN.json"},
    {"RUNE", kRuntimeFolder, "Fetchling.EN.json"}, {"LIBP", nullptr, "Fetchling.json"},
    {"HSTP", kHostFolder, "Fetchling.json"},       {"RUNP", kRuntimeFolder, "Fetchling.json"},
};

void Place(const DefinitionScene& scene, const Candidate& candidate) {
  const std::string text = IdentifiedDocument(candidate.identifier);
  if (candidate.folder == nullptr) {
    scene.WriteBesideLibrary(candidate.name, text);
  } else {
    scene.Write(std::string(candidate.folder) + "/" + candidate.name, text);
  }
}

struct SearchCase {
  std::vector<std::string> present;  // identifiers of the files that exist
  std::string winner;
};

class SearchOrder : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchOrder, FirstPlaceHoldingAFileWins) {
  DefinitionScene scene;
  for (const Candidate& candidate : kCandidates) {
    const auto& present = GetParam().present;
    if (std::find(present.begin(), present.end(), candidate.identifier) != present.end()) {
      Place(scene, candidate);
    }
  }
  ASSERT_EQ(scene.Initialize(), 0);
  EXPECT_EQ(scene.Identifier(), GetParam().winner);
  EXPECT_EQ(scene.Boxes(), std::vector<Box>{});
}

INSTANTIATE_TEST_SUITE_P(
    Definition, SearchOrder,
    ::testing::Values(SearchCase{{"LIBE", "HSTE", "RUNE", "LIBP", "HSTP", "RUNP"}, "LIBE"},
                      SearchCase{{"HSTE", "RUNE", "LIBP", "HSTP", "RUNP"}, "HSTE"},
                      SearchCase{{"RUNE", "LIBP", "HSTP", "RUNP"}, "RUNE"},
                      SearchCase{{"LIBP", "HSTP", "RUNP"}, "LIBP"},
                      SearchCase{{"HSTP", "RUNP"}, "HSTP"}, SearchCase{{"RUNP"}, "RUNP"},
                      SearchCase{{}, "FTCH"}));

// A qualified name that exists but cannot be read stops the search: neither the plain name nor
// the resource is tried.
TEST(SearchOrderUnreadable, FoundButUnreadableFileFailsTheLoad) {
  DefinitionScene scene;
  scene.WriteBesideLibrary("Fetchling.EN.json/placeholder", "");
  Place(scene, kCandidates[5]);
  EXPECT_EQ(scene.Initialize(), -1);
  EXPECT_EQ(
      scene.Boxes(),
      (std::vector<Box>{{"JSON file not found on disk or in MFX resources", "Fetchling - Error"}}));
}

#if !defined(_WIN32)  // a named pipe in a folder is a POSIX notion
// A named pipe there is found but never waited on: opening it would block Initialize for ever.
TEST(SearchOrderUnreadable, NamedPipeFailsTheLoadWithoutWaiting) {
  DefinitionScene scene;
  const std::string pipe = scene.TempPath() + "/" + scene.LibraryFolder() + "/Fetchling.EN.json";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  EXPECT_EQ(scene.Initialize(), -1);
  EXPECT_EQ(
      scene.Boxes(),
      (std::vector<Box>{{"JSON file not found on disk or in MFX resources", "Fetchling - Error"}}));
}
#endif

// The host may load the library through a link: its files are the ones beside the link.
TEST(SearchOrderLink, FilesBesideTheLibraryAsLoadedWin) {
  TempFolder folder;
  const std::filesystem::path real = folder.Path() / "real" / "Fetchling.mfx";
  const std::filesystem::path link = folder.Path() / "game" / "Fetchling.mfx";
  std::filesystem::create_directories(real.parent_path());
  std::filesystem::create_directories(link.parent_path());
  std::filesystem::copy_file(FETCHLING_LIBRARY_PATH, real);
  LinkLibrary(real, link);
  folder.Write("real/Fetchling.json", IdentifiedDocument("REAL"));
  folder.Write("game/Fetchling.json", IdentifiedDocument("LINK"));
  fusion_host::ScopedHostProgram program((folder.Path() / "host" / "Runtime.exe").string());
  fusion_host::MessageBoxCapture boxes;
  fusion_host::Plugin plugin(link.string());
  ASSERT_EQ(plugin.Initialize(), 0);
  EXPECT_EQ(std::string(plugin.Infos().identifier, 4), "LINK");
}

struct LanguageCase {
  std::optional<std::u16string> hostString;
  std::vector<std::string> present;  // file names beside the library
  std::string winner;                // the winning file name
};

class HostLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(HostLanguage, StringSevenTwentyChoosesTheQualifiedName) {
  const LanguageCase& c = GetParam();
  DefinitionScene scene("Extensions", c.hostString);
  // Identifiers: the first four characters of the file name after "Fetchling.".
  for (const std::string& name : c.present) {
    scene.WriteBesideLibrary(name, IdentifiedDocument(name.substr(10, 4)));
  }
  ASSERT_EQ(scene.Initialize(), 0);
  EXPECT_EQ(scene.Identifier(), c.winner.substr(10, 4));
}

const std::vector<std::string> kAllLanguages = {"Fetchling.EN.json", "Fetchling.FR.json",
                                                "Fetchling.JP.json", "Fetchling.json"};

INSTANTIATE_TEST_SUITE_P(
    Definition, HostLanguage,
    ::testing::Values(
        LanguageCase{u"1036", kAllLanguages, "Fetchling.FR.json"},
        LanguageCase{u"1041", kAllLanguages, "Fetchling.JP.json"},
        LanguageCase{u"1033", kAllLanguages, "Fetchling.EN.json"},
        LanguageCase{std::nullopt, kAllLanguages, "Fetchling.EN.json"},
        // Without its own file a French host skips the English one for the plain name.
        LanguageCase{u"1036", {"Fetchling.EN.json", "Fetchling.json"}, "Fetchling.json"}));

}  // namespace
}  // namespace fetchling_test
