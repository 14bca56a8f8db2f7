// Comments in the definition document: what is removed, what stays text, and the two ways the
// pass fails.
#include <gtest/gtest.h>
#include <json.h>

#include <string>
#include <vector>

#include "definition_scene.hpp"

namespace fetchling_test {
namespace {

constexpr const char* kParseCaption = "Fetchling - Error parsing JSON";
constexpr const char* kLanguage = R"("L": {"About": {"Name": "Test"}})";

constexpr const char* kEscapedBackslash = R"({"Identifier": "AB\\", // note
"L": {"About": {"Name": "Test"}}})";

struct CommentCase {
  std::string name;
  std::string text;
  std::string identifier;  // expected when loading succeeds
  std::string error;       // expected box text when it fails
};

void PrintTo(const CommentCase& c, std::ostream* out) {
  *out << c.name;
}

// What json-parser itself says about `text`, with the settings the plug-in uses.
std::string ParserError(const std::string& text) {
  json_settings settings{};
  char error[json_error_max] = {};
  json_value* value = json_parse_ex(&settings, text.c_str(), text.size(), error);
  json_value_free(value);
  return error;
}

std::vector<CommentCase> CommentCases() {
  const std::string language = kLanguage;
  return {
      {"LineCommentsAreRemoved",
       "// head\n{\"Identifier\": \"LINE\", // after a member\n" + language + "}\n// tail\n",
       "LINE", ""},
      {"SlashStarSlashIsAWholeComment",
       // Were "/*/" only an opening, the comment would run to "*/" and the identifier be 1.
       "{\"Identifier\": /*/ \"SLSH\", \"Other\": /* skipped */ 1, " + language + "}", "SLSH", ""},
      {"BlockCommentSpansLines", "{/* one\n two */ \"Identifier\": \"BLCK\", " + language + "}",
       "BLCK", ""},
      {"SlashesInStringStayText", "{\"Identifier\": \"F//H\", " + language + "}", "F//H", ""},
      {"SlashesAfterEscapedQuoteStayText", "{\"Identifier\": \"F\\\"//\", " + language + "}",
       "F\"//", ""},
      {"StarSlashInStringStaysText", "{\"Identifier\": \"/**/\", " + language + "}", "/**/", ""},
      // A quote after an escaped backslash still counts as escaped, so the pass thinks the
      // string goes on and leaves the comment for the parser to reject.
      {"QuoteAfterEscapedBackslashCountsAsEscaped", kEscapedBackslash, "",
       ParserError(kEscapedBackslash)},
      // {"Identifier": "AAAA"} is 22 bytes; two line breaks follow.
      {"LineCommentWithoutNewlineAtEnd", "{\"Identifier\": \"AAAA\"}\n\n// tail", "",
       "Line 2, char 24: Opened // comment but no newline encountered."},
      {"LineCommentWithoutNewlineOnFirstLine", "{} // tail", "",
       "Line 0, char 3: Opened // comment but no newline encountered."},
      {"EarlierLineCommentCountsItsLine", "// one\n{}\n// two", "",
       "Line 2, char 10: Opened // comment but no newline encountered."},
      {"UnclosedBlockComment", "{}\n/* open\nstill open", "",
       "Line 2, char 3: Opened /* */ comment without closing it."},
      {"ParserErrorShowsParserText", "{\"Identifier\": }", "", ParserError("{\"Identifier\": }")},
      {"ParserSeesCommentReplacedByLineBreak", "// c\n{\"Identifier\": }", "",
       ParserError("\r\n{\"Identifier\": }")},
  };
}

class CommentPass : public ::testing::TestWithParam<CommentCase> {};

TEST_P(CommentPass, LoadsOrShowsTheError) {
  const CommentCase& c = GetParam();
  DefinitionScene scene;
  scene.WriteBesideLibrary("Fetchling.EN.json", c.text);
  if (c.error.empty()) {
    ASSERT_EQ(scene.Initialize(), 0);
    EXPECT_EQ(scene.Boxes(), std::vector<Box>{});
    EXPECT_EQ(scene.Identifier(), c.identifier);
  } else {
    EXPECT_EQ(scene.Initialize(), -1);
    EXPECT_EQ(scene.Boxes(), (std::vector<Box>{{c.error, kParseCaption}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Definition, CommentPass, ::testing::ValuesIn(CommentCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace fetchling_test
