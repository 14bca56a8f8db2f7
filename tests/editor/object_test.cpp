// The editor object's entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor_scene.hpp"
#include "image_services.hpp"
#include "support/plugin_copy.hpp"
#include "support/temp_folder.hpp"

namespace fetchling_test {
namespace {

using Info = std::array<std::array<char16_t, fusion::kObjectInfoTextSize>, 5>;
// The values index the rows of Info and follow the order of the text arguments of GetObjInfos, so
// the order must not change on one side alone.
enum InfoText { kName, kAuthor, kCopyright, kComment, kAddress };

// The buffers are passed without their size, so each row must be kObjectInfoTextSize long. Zero
// filling makes a text that is never written read as empty.
Info ObjectInfos(EditorScene& scene) {
  Info info{};
  scene.Export<fusion::GetObjInfosFn>("GetObjInfos")(
      scene.Host(), scene.Session().EditData(), info[kName].data(), info[kAuthor].data(),
      info[kCopyright].data(), info[kComment].data(), info[kAddress].data());
  return info;
}

std::u16string TextOf(const Info& info, InfoText which) {
  return std::u16string(info[which].data());
}

TEST(ObjectInfos, TheObjectsOwnDocument) {
  EditorScene scene;
  const Info info = ObjectInfos(scene);
  EXPECT_EQ(TextOf(info, kName), u"Fetchling");
  EXPECT_EQ(TextOf(info, kAuthor), u"Fetchling developers");
  EXPECT_EQ(TextOf(info, kCopyright), u"Copyright (C) 2026 Fetchling developers");
  EXPECT_EQ(TextOf(info, kComment),
            u"Queries HTTP/HTTPS, using GET, POST, PUT, or any other HTTP query type. (b8)");
  EXPECT_EQ(TextOf(info, kAddress), u"https://fetchling.example/");
  EXPECT_TRUE(scene.TakeBoxes().empty());
}

// The comment is a printf-style format with one integer to fill in, here 8. With %% and at most
// one integer conversion it is formatted: %5.3u gives three digits padded to five places, so two
// spaces and 008. A second conversion, %s or a lone % does not fit that single integer, so the
// text is shown unformatted and one box explains why.
TEST(ObjectInfos, CommentFormats) {
  const struct {
    std::string comment;
    std::u16string shown;
    bool box;
  } cases[] = {
      {"100%% sure (b%i)", u"100% sure (b8)", false},
      {"Build %03d, %x", u"Build %03d, %x", true},  // a second conversion
      {"Build %5.3u!", u"Build   008!", false},
      {"Text %s", u"Text %s", true},
      {"Trailing %", u"Trailing %", true},
      {"Plain", u"Plain", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    // The comment is pasted between JSON quotes as it is, so a case must not hold a bare quote or
    // a stray backslash.
    EditorScene scene(R"({"Identifier": "TEST", "L": {"About": {"Comment": ")" + c.comment +
                      "\"}}}");
    EXPECT_EQ(TextOf(ObjectInfos(scene), kComment), c.shown);
    const std::vector<Box> boxes = scene.TakeBoxes();
    if (c.box) {
      EXPECT_EQ(boxes, (std::vector<Box>{{"Error in JSON comment macro. Ensure your '%'s are "
                                          "escaped (%%).",
                                          "Tavrin error"}}));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

// The name comes from the current language when the host structure's second word says so,
// otherwise from the root's third member.
TEST(ObjectInfos, NameFromTheLanguageOrFromTheThirdRootMember) {
  // "Other" is the third root member and its Name is a number, which gives an empty text, so the
  // two sources can be told apart. Reordering the members would change what is tested.
  EditorScene scene(
      R"({"Identifier": "TEST", "Dependencies": "", "Other": {"About": {"Name": 5}},
          "L": {"About": {"Name": "Language name"}}})");
  EXPECT_EQ(TextOf(ObjectInfos(scene), kName), u"");
  scene.Host()->infoWord = 1;
  EXPECT_EQ(TextOf(ObjectInfos(scene), kName), u"Language name");
}

TEST(ObjectRect, IsTheIconsSize) {
  EditorScene scene;
  const auto getObjectRect = scene.Export<fusion::GetObjectRectFn>("GetObjectRect");
  // The plug-in derives right and bottom from left and top: 10 + 32 = 42 and 20 + 32 = 52.
  fusion::Rect rect{10, 20, 0, 0};
  getObjectRect(scene.Host(), &rect, nullptr, scene.Session().EditData());
  EXPECT_EQ(rect.right, 42);
  EXPECT_EQ(rect.bottom, 52);
  // The -1 values show that null edit data or a null host leaves the rectangle unwritten.
  fusion::Rect untouched{10, 20, -1, -1};
  getObjectRect(scene.Host(), &untouched, nullptr, nullptr);
  getObjectRect(nullptr, &untouched, nullptr, scene.Session().EditData());
  EXPECT_EQ(untouched.right, -1);
  EXPECT_EQ(untouched.bottom, -1);
}

TEST(EditorObject, CreateLoadAndEditTellTheHost) {
  EditorScene scene;
  fusion::EditData* edPtr = scene.Session().EditData();
  EXPECT_EQ(scene.Export<fusion::CreateObjectFn>("CreateObject")(scene.Host(), nullptr, edPtr), 0);
  EXPECT_EQ(scene.Export<fusion::LoadObjectFn>("LoadObject")(scene.Host(), "game.mfa", edPtr, 0),
            0);
  EXPECT_EQ(scene.Export<fusion::EditObjectFn>("EditObject")(scene.Host(), nullptr, nullptr, edPtr),
            1);
  const std::vector<fusion_host::EditorCallRecord> calls = scene.Session().Calls();
  // Three entry points ran, yet the host is called just twice, both times with the same edit data
  // block.
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    EXPECT_EQ(call.code, 18);
    EXPECT_EQ(call.editData, edPtr);
  }
  EXPECT_EQ(edPtr->propAreaEnd, 0u) << "the area waits for the property sheet";
}

TEST(EditorObject, IconForTheHost) {
  EditorScene scene;
  const fusion::ImageServices& images = fusion_host::StandInImageServices();
  void* surface = images.createSurface();
  // Starting at 3 by 3 makes the later 32 by 32 prove that the entry point resized the surface.
  fusion_host::AsSurface(surface)->Reset(3, 3, 0xFF123456);
  EXPECT_EQ(scene.Export<fusion::MakeIconExFn>("MakeIconEx")(scene.Host(), surface, nullptr,
                                                             nullptr, nullptr),
            0);
  // This refers into the surface, so destroySurface must stay after the last check; EXPECT rather
  // than ASSERT lets the test reach it.
  const fusion_host::Surface& icon = *fusion_host::AsSurface(surface);
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  EXPECT_EQ(icon.transparentColor, 0xFF00FFu);
  EXPECT_TRUE(icon.hasAlpha);
  images.destroySurface(surface);
}

TEST(EditorObject, HelpFileAndFixedAnswers) {
  EditorScene scene;
  fusion::HostEditor* host = scene.Host();
  fusion::EditData* edPtr = scene.Session().EditData();
  EXPECT_EQ(std::u16string(scene.Export<fusion::GetHelpFileNameFn>("GetHelpFileName")(host)),
            u"Help\\Fetchling\\FTL documentation.pdf");
  for (const char* name : {"GetTextCaps", "GetTextClr", "GetTextAlignment"}) {
    EXPECT_EQ(scene.Export<fusion::GetTextValueFn>(name)(host, edPtr), 0u) << name;
  }
  EXPECT_EQ(scene.Export<fusion::GetTextFontFn>("GetTextFont")(host, edPtr, nullptr, nullptr, 0),
            1);
  EXPECT_EQ(scene.Export<fusion::SetTextFontFn>("SetTextFont")(host, edPtr, nullptr, nullptr), 1);
  EXPECT_EQ(scene.Export<fusion::GetFiltersFn>("GetFilters")(host, edPtr, 0, nullptr), 0);
  EXPECT_EQ(scene.Export<fusion::UsesFileFn>("UsesFile")(host, nullptr), 0);
  EXPECT_EQ(scene.Export<fusion::UpdateEditStructureFn>("UpdateEditStructure")(host, nullptr), 0);
  EXPECT_EQ(scene.Export<fusion::IsTransparentFn>("IsTransparent")(host, nullptr, edPtr, 1, 1), 0);
  EXPECT_EQ(scene.Export<fusion::RemoveObjectFn>("RemoveObject")(host, nullptr, edPtr, 0), 0);
  // None of the entry points above may call back to the host. The empty list also shows that
  // making a scene records no calls.
  EXPECT_TRUE(scene.Session().Calls().empty());
}

// Walks an array of pointers that ends with a null pointer. An empty string is a normal entry and
// does not stop the loop, and list itself must not be null.
std::vector<std::u16string> DependencyList(EditorScene& scene) {
  std::vector<std::u16string> names;
  const char16_t* const* list =
      scene.Export<fusion::GetDependenciesFn>("GetDependencies")(scene.Host());
  for (; *list != nullptr; ++list) names.emplace_back(*list);
  return names;
}

TEST(Dependencies, DocumentFromASiblingFileComesFirst) {
  EditorScene scene(
      R"({"Identifier": "TEST", "Dependencies": ["zlib.dll", "", 5],
          "L": {"About": {"Name": "Test"}}})");
  // The document's file name comes first, then one entry for each array element; the number 5 is
  // kept as an empty text rather than skipped, which makes four names.
  const std::vector<std::u16string> expected = {u"Fetchling.json", u"zlib.dll", u"", u""};
  EXPECT_EQ(DependencyList(scene), expected);
  // A second query must not put the file name in front again.
  EXPECT_EQ(DependencyList(scene), expected) << "the list is kept";
}

TEST(Dependencies, NoneForTheDocumentTheLibraryCarries) {
  EditorScene scene;
  // With no document beside the library there is no file to name, and the list holds just its null
  // end.
  EXPECT_TRUE(DependencyList(scene).empty());
}

// The Flash folder's tree is copied into the destination; entries beginning with a dot are not.
TEST(FlexBuild, CopiesTheFolderTreeWithoutDotEntries) {
  EditorScene scene;
  const TempFolder& folder = scene.Copy().Folder();
  folder.Write("Extensions/Fetchling.Flash/a.txt", "new a");
  folder.Write("Extensions/Fetchling.Flash/.hidden", "x");
  folder.Write("Extensions/Fetchling.Flash/sub/b.txt", "b");
  folder.Write("Extensions/Fetchling.Flash/sub/deeper/c.txt", "c");
  folder.Write("Extensions/Fetchling.Flash/.git/d.txt", "d");
  // This also creates Out, and the old text shows later whether the copy replaced the file.
  folder.Write("Out/a.txt", "old a");
  const std::filesystem::path out = folder.Path() / "Out";
  // Widens the path byte by byte, which suits ASCII paths only, and ends it with a slash as the
  // destination folder.
  const std::u16string destination = [&] {
    const std::string narrow = out.string() + "/";
    return std::u16string(narrow.begin(), narrow.end());
  }();
  scene.Export<fusion::PrepareFlexBuildFn>("PrepareFlexBuild")(
      scene.Host(), scene.Session().EditData(), destination.c_str());
  // The recursive walk reports folders as well as files, so sub and sub/deeper are expected too,
  // and a .git folder would show up even if it were empty.
  std::vector<std::string> copied;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
    // With '/' between names, whatever the system's separator.
    copied.push_back(std::filesystem::relative(entry.path(), out).generic_string());
  }
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"a.txt", "sub", "sub/b.txt", "sub/deeper",
                                              "sub/deeper/c.txt"}));
  EXPECT_EQ(ReadFile(out / "a.txt"), "new a") << "an existing file is replaced";
  EXPECT_EQ(ReadFile(out / "sub/deeper/c.txt"), "c");
}

TEST(FlexBuild, LanguageQualifiedFolderFirstAndNothingWithoutOne) {
  EditorScene scene;
  const TempFolder& folder = scene.Copy().Folder();
  const auto prepare = scene.Export<fusion::PrepareFlexBuildFn>("PrepareFlexBuild");
  const std::string narrow = (folder.Path() / "Out").string() + "/";
  const std::u16string destination(narrow.begin(), narrow.end());
  // Nothing else creates Out before the first check, and is_empty needs an existing folder.
  std::filesystem::create_directories(folder.Path() / "Out");
  // With no Flash folder to be found the call copies nothing; the edit data may be null.
  prepare(scene.Host(), nullptr, destination.c_str());
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "Out"));

  // Two candidates in different places: the one with EN in its name wins although it lies deeper,
  // and it alone is copied, so plain.txt must stay away.
  folder.Write("Game/Fetchling.Flash/plain.txt", "plain");
  folder.Write("Game/Data/Runtime/Fetchling.EN.Flash/english.txt", "english");
  prepare(scene.Host(), nullptr, destination.c_str());
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Out/english.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Out/plain.txt"));
}

}  // namespace
}  // namespace fetchling_test
