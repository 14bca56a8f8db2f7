// The menus handed to the host, the conversions from menu commands, and the texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editor_scene.hpp"
#include "fusion/stand_in_menu.hpp"

namespace fetchling_test {
namespace {

// Code units below 0x80 pass through and any other becomes one '?', so the expected menus can be
// plain narrow literals. Two captions that differ only in a non-ASCII character render the same
// here; such texts have to be compared as UTF-16, as the tests of texts below do.
std::string Narrow(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x80 ? char(c) : '?';
  return narrow;
}

// One line per item, submenu items indented: "25007 Run query", "-" for a separator,
// "[Caption]" for a submenu, "(grey)" after a greyed command.
void Render(const std::vector<fusion_host::MenuEntry>& entries, const std::string& indent,
            std::string& out) {
  for (const fusion_host::MenuEntry& entry : entries) {
    // A submenu prints its caption only, without number or state, so a greyed submenu would look
    // like an enabled one. Its items follow at once, two spaces further in, which keeps the lines
    // in menu order.
    if (entry.hasSubmenu) {
      out += indent + "[" + Narrow(entry.caption) + "]\n";
      Render(entry.submenu, indent + "  ", out);
    } else if (entry.IsSeparator()) {
      out += indent + "-\n";
    } else {
      // The state is compared for equality, so an entry whose state combines greyed with another
      // flag would not get the mark.
      out += indent + std::to_string(entry.identifier) + " " + Narrow(entry.caption) +
             (entry.state == fusion::kMenuItemGrayed ? " (grey)" : "") + "\n";
    }
  }
}

std::string Rendered(const fusion_host::OwnedMenu& menu) {
  std::string out;
  Render(fusion_host::ReadMenu(menu.get()), "", out);
  return out;
}

// Each menu is compared as one text, so a moved, added, renamed or regrouped item fails the test
// as surely as a missing one. A command is the entry number plus a base: 25000 for actions, 26000
// for conditions and 27000 for expressions, so "25007 Run query" is action 7.
TEST(EditorMenus, TheObjectsThreeMenus) {
  EditorScene scene;
  EXPECT_EQ(Rendered(scene.Menu("GetActionMenu")),
            "[Parameters]\n"
            "  25000 Add POST parameter\n"
            "  25001 Add POST parameter and encode value\n"
            "  -\n"
            "  25002 Set content body from text\n"
            "  25003 Set content body from file\n"
            "  25004 Set content body from memory\n"
            "  -\n"
            "  25025 Add multipart text field\n"
            "  25026 Add multipart file field\n"
            "[Request settings]\n"
            "  25009 Add request header\n"
            "  25010 Set timeout\n"
            "  25011 Set redirect limit\n"
            "  25012 Accept compressed response\n"
            "  25021 Set proxy\n"
            "  -\n"
            "  25015 Retry on failure\n"
            "  25016 Also retry methods not safe to repeat\n"
            "  25017 Set default request header\n"
            "  25018 Remove default request header\n"
            "  25019 Remove all default request headers\n"
            "25005 Save next query to file\n"
            "25013 Resume next download\n"
            "25020 Download next file only if changed\n"
            "25014 Copy last response body to memory\n"
            "[Cookies]\n"
            "  25022 Clear cookies\n"
            "  25023 Save cookies to file\n"
            "  25024 Load cookies from file\n"
            "-\n"
            "25007 Run query\n"
            "25008 Cancel running queries by name\n"
            "-\n")
      << "action 6 has no item";
  // Order in a menu is independent of entry numbers: 26002 stands before 26001 here, and the group
  // after the first separator begins with 26003.
  EXPECT_EQ(Rendered(scene.Menu("GetConditionMenu")),
            "26000 On error occurred\n"
            "-\n"
            "26003 On any query completed\n"
            "26004 On query with name prefix completed\n"
            "26002 Last completed query had file download\n"
            "26001 Last completed query had file upload\n"
            "-\n"
            "26005 JSON path exists in last response\n");
  // The third command is 27022, so an item's number can't be worked out from its position.
  // Changing a number to make the list run in sequence would make the item stand for another
  // expression.
  EXPECT_EQ(Rendered(scene.Menu("GetExpressionMenu")),
            "27000 Get error text\n"
            "27001 Get error action\n"
            "27022 Get error query name\n"
            "[From last query]\n"
            "  27002 Get POST parameter by key\n"
            "  27003 Get request query method\n"
            "  27004 Get request body content-type\n"
            "  27019 Get query name\n"
            "  -\n"
            "  27005 Get response content-type\n"
            "  27006 Get response content as text\n"
            "  27007 Get response download-to path\n"
            "  27008 Get response size in bytes\n"
            "  27020 Get response status code\n"
            "  27021 Get response status text\n"
            "  27023 Get response header by name\n"
            "  27024 Get all response headers\n"
            "  27025 Get response body size in bytes (as received)\n"
            "  27031 Get number of response headers\n"
            "  27032 Get response header name by index\n"
            "  27033 Get response header value by index\n"
            "  27034 Get whether the download was not modified\n"
            "[JSON from last response]\n"
            "  27026 Get JSON value as text\n"
            "  27027 Get JSON value as number\n"
            "  27028 Get JSON number of items or members\n"
            "  27029 Get JSON member name by index\n"
            "[From running queries]\n"
            "  27012 Get total running queries\n"
            "  27013 Get total downloading queries\n"
            "  27014 Get total uploading queries\n"
            "  27015 Get % downloaded\n"
            "  27016 Get % uploaded\n"
            "  27017 Get num bytes downloaded\n"
            "  27018 Get num bytes uploaded\n"
            "27009 URL-encode some text\n"
            "27010 URL-decode some text\n"
            "27011 String replace\n"
            "27030 JSON-quote some text\n"
            "27035 Get cookie value by name\n"
            "-\n");
}

TEST(EditorMenus, EachCallHandsOverANewCopy) {
  EditorScene scene;
  // Both menus are held until the end of the test. If the first were released before the second
  // was made, the second could get the same handle and the comparison would prove nothing.
  const fusion_host::OwnedMenu first = scene.Menu("GetActionMenu");
  const fusion_host::OwnedMenu second = scene.Menu("GetActionMenu");
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(Rendered(first), Rendered(second));
}

// The document mixes the forms an item can take: number, caption and an optional grey flag, with a
// further element ignored; a separator string in either case; any other string, which gives no
// item; and a caption followed by items, which makes a submenu.
TEST(EditorMenus, GreyedItemsSeparatorsIgnoredStringsAndLongCaptions) {
  const std::string longCaption(100, 'x');
  EditorScene scene(DocumentWithMembers(R"("ActionMenu": [
      [3, "Set content body from file", true], "SEPARATOR", "just a string",
      [1, ")" + longCaption + R"("], [2, "Not grey", false, "extra"],
      ["Sub", [4, "Inner", true], "separator"], ["Lonely"]])"));
  // The items come out in document order with "just a string" gone. ["Lonely"] has a caption but
  // no items, so it does not become a submenu: it is read as a command with number 0 and no
  // caption, hence "25000 " with nothing after the space.
  EXPECT_EQ(Rendered(scene.Menu("GetActionMenu")),
            "25003 Set content body from file (grey)\n"
            "-\n"
            "25001 " +
                std::string(79, 'x') +
                "\n"
                "25002 Not grey\n"
                "[Sub]\n"
                "  25004 Inner (grey)\n"
                "  -\n"
                "25000 \n")
      << "captions are cut to 79 characters; [\"Lonely\"] is a command for entry 0";
  // The dropped string, the cut caption and the odd command are all accepted silently. The check
  // covers boxes from loading the document as well as from building the menu.
  EXPECT_TRUE(scene.TakeBoxes().empty());
}

// ["S", ["S", ... [7, "Deepest"]]]: `depth` submenus, each the element 1 of the one above, with
// one command in the innermost.
std::string NestedMenu(int depth) {
  std::string tree;
  // Each round opens one array that is closed after the command, so the brackets balance for any
  // depth from 0 up. Depth 2 gives "ActionMenu": [["S", ["S", [7, "Deepest"]]]].
  for (int i = 0; i < depth; ++i) tree += "[\"S\", ";
  tree += "[7, \"Deepest\"]";
  tree.append(depth, ']');
  return "\"ActionMenu\": [" + tree + "]";
}

// How many submenus deep the menu goes, and whether the command at the bottom is there.
int Depth(const std::vector<fusion_host::MenuEntry>& entries) {
  int deepest = 0;
  for (const fusion_host::MenuEntry& entry : entries) {
    // A submenu counts 1 plus the depth of its own entries, and the deepest branch wins. Commands
    // and separators add nothing, so a flat menu gives 0, while a submenu left empty still counts
    // 1.
    if (entry.hasSubmenu) deepest = std::max(deepest, 1 + Depth(entry.submenu));
  }
  return deepest;
}

TEST(EditorMenus, SubmenusNestedDeeperThan32AreLeftOutWithOneBox) {
  const Box tooDeep{"Menu submenus are nested more than 32 deep; the deeper ones are left out.",
                    "Tavrin error"};
  // 32 is the deepest nesting kept whole, and 33 is the first that loses a level. The last case
  // shows that the number of levels left out changes neither the 32 shown nor the single box.
  const struct {
    int depth;
    int shown;
    bool box;
  } cases[] = {{32, 32, false}, {33, 32, true}, {200000, 32, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("nested " + std::to_string(c.depth));
    EditorScene scene(DocumentWithMembers(NestedMenu(c.depth)));
    // The boxes are taken before the menu is asked for, so the complaint has to appear while the
    // scene is being made and not in the call of GetActionMenu.
    EXPECT_EQ(scene.TakeBoxes(), c.box ? std::vector<Box>{tooDeep} : std::vector<Box>{});
    // The owned menu is a temporary that lasts until the end of this statement. The entries are
    // read out of it while it still exists, and only they are used afterwards.
    const std::vector<fusion_host::MenuEntry> menu =
        fusion_host::ReadMenu(scene.Menu("GetActionMenu").get());
    EXPECT_EQ(Depth(menu), c.shown);
  }
}

TEST(EditorMenus, CommandsConvertBackToEntryNumbers) {
  EditorScene scene;
  // The conversion takes the base of its own kind off the command: 26004 - 26000 = 4 for a
  // condition. 24999 lies just below the first action command and gives -1, which cannot be
  // mistaken for entry 0.
  const struct {
    const char* exportName;
    int command;
    int number;
  } cases[] = {{"GetActionCodeFromMenu", 25007, 7},
               {"GetConditionCodeFromMenu", 26004, 4},
               {"GetExpressionCodeFromMenu", 27019, 19},
               {"GetActionCodeFromMenu", 24999, -1}};
  for (const auto& c : cases) {
    // The entry point takes the command as 16 bits, signed. The commands used here stay below
    // 32767, so the cast keeps their value.
    EXPECT_EQ(scene.Export<fusion::GetCodeFromMenuFn>(c.exportName)(
                  scene.Host(), static_cast<std::int16_t>(c.command)),
              c.number)
        << c.exportName << " " << c.command;
  }
}

TEST(EditorTexts, TitlesAndPromptsOfTheObject) {
  EditorScene scene;
  // `param` decides which signature the export is called with, because the names don't tell:
  // GetExpressionTitle takes only an entry number, while GetActionTitle and GetConditionTitle also
  // take a parameter index. The last three rows name parameters that give an empty text; as the
  // buffer starts as "junk", the empty result shows that it was written.
  const struct {
    const char* exportName;
    int number;
    int param;  // -1: a title
    std::u16string text;
  } cases[] = {
      {"GetConditionString", 4, -1, u"%o : On query with name prefix %0 completed OK"},
      {"GetActionString", 6, -1, u"!!RECREATE THIS ACTION!! Run %0 query on address %1"},
      {"GetExpressionString", 8, -1, u"Response_SizeInBytes("},
      {"GetExpressionTitle", 0, -1, u"Error_Text$("},
      {"GetActionTitle", 7, 2,
       u"Query name (for progress updates; \"\" allowed, repeats disallowed)"},
      {"GetActionTitle", 2, 1, u"Request body MIME content-type (use \"\" for \"text/plain\")"},
      {"GetConditionTitle", 4, 0, u"Query name prefix"},
      {"GetExpressionParam", 11, 2, u"Text to overwrite with"},
      {"GetActionTitle", 7, 3, u""},
      {"GetConditionTitle", 0, 0, u""},
      {"GetExpressionParam", 0, 0, u""},
  };
  for (const auto& c : cases) {
    const std::u16string text = c.param < 0 ? scene.AceText(c.exportName, c.number)
                                            : scene.ParamText(c.exportName, c.number, c.param);
    EXPECT_EQ(text, c.text) << c.exportName << " " << c.number << " " << c.param;
  }
}

TEST(EditorTexts, ExpressionTitlesEndWithAParenthesisAndBuffersCutTexts) {
  EditorScene scene(DocumentWithMembers(R"("Expressions": [
      {"Title": "Plain", "Returns": "Integer"}, {"Title": "Open(", "Returns": "Integer"},
      {"Returns": "Integer"}, {"Title": "Caf\u00e9", "Returns": "Integer"}])"));
  // The parenthesis is added only where the title does not end with one, so "Open(" is not
  // doubled, and a missing title becomes a lone "(".
  EXPECT_EQ(scene.AceText("GetExpressionTitle", 0), u"Plain(");
  EXPECT_EQ(scene.AceText("GetExpressionTitle", 1), u"Open(");
  EXPECT_EQ(scene.AceText("GetExpressionTitle", 2), u"(");
  // GetExpressionString returns the title without adding a parenthesis, unlike GetExpressionTitle.
  EXPECT_EQ(scene.AceText("GetExpressionString", 3), u"Caf\u00e9") << "UTF-8 becomes UTF-16";
  // The size counts the terminator: 4 characters leave room for three letters of "Plain".
  EXPECT_EQ(scene.AceText("GetExpressionString", 0, 4), u"Pla") << "a buffer of 4 characters";
}

// A host whose version query reports build 253 is refused by every guarded entry point.
TEST(EditorCompatibility, OldOrMissingVersionQueries) {
  // Build and version must both be high enough. The first host fails on its build alone and the
  // second on its version alone, so neither check can stand in for the other. The zeros in the
  // last row are not used, because that host has its query removed.
  const struct {
    const char* what;
    std::uint32_t build;
    std::uint32_t version;
    bool removeQuery;
  } hosts[] = {{"build 253", 253, 0x0205, false},
               {"version 1.9", 300, 0x0109, false},
               {"no version query", 0, 0, true}};
  for (const auto& host : hosts) {
    SCOPED_TRACE(host.what);
    EditorScene scene;
    if (host.removeQuery) {
      scene.Session().RemoveVersionQuery();
    } else {
      scene.Session().SetHostVersion(host.build, host.version);
    }
    fusion::EditData* edPtr = scene.Session().EditData();
    // The refusal value depends on the entry point: CreateObject returns -1, since its 0 means
    // success, while EditObject below refuses with 0.
    EXPECT_EQ(scene.Export<fusion::CreateObjectFn>("CreateObject")(scene.Host(), nullptr, edPtr),
              -1);
    // A refused creation must stop before the host is told that an object was loaded or made.
    EXPECT_EQ(scene.Session().CallCount(fusion::EditorCall::ObjectLoadedOrMade), 0);
    EXPECT_EQ(
        scene.Export<fusion::EditObjectFn>("EditObject")(scene.Host(), nullptr, nullptr, edPtr), 0);
    for (const char* menu : {"GetActionMenu", "GetConditionMenu", "GetExpressionMenu"}) {
      EXPECT_EQ(scene.Menu(menu).get(), nullptr) << menu;
    }
    EXPECT_EQ(scene.Export<fusion::GetAceInfosFn>("GetActionInfos")(scene.Host(), 0), nullptr);
    EXPECT_EQ(scene.AceText("GetActionString", 7), u"junk") << "the buffer is left alone";
    EXPECT_EQ(scene.ParamText("GetActionTitle", 7, 0), u"junk");
    EXPECT_EQ(scene.Export<fusion::GetCodeFromMenuFn>("GetActionCodeFromMenu")(scene.Host(), 25007),
              7)
        << "the conversions ask nothing of the host";
  }
}

// This is the accepting side of the limit: build 253 is refused above even with the later version
// 0x0205, while build 254 passes with 0x0200.
TEST(EditorCompatibility, Build254OfVersion2IsEnough) {
  EditorScene scene;
  scene.Session().SetHostVersion(254, 0x0200);
  EXPECT_EQ(scene.Export<fusion::CreateObjectFn>("CreateObject")(scene.Host(), nullptr,
                                                                 scene.Session().EditData()),
            0);
  EXPECT_NE(scene.Menu("GetActionMenu").get(), nullptr);
}

}  // namespace
}  // namespace fetchling_test
