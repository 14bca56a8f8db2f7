// The paths a game writes, read into steps or refused with the character and the reason.
#include "json/json_path.hpp"

#include <gtest/gtest.h>

#include <string>

#include "text/utf.hpp"

namespace {

using fetchling::json::JsonPath;
using fetchling::json::ParseJsonPath;
using fetchling::json::PathError;

// "name" steps as their UTF-8 names, index steps as [N], each followed by a space.
std::string Steps(const JsonPath& path) {
  std::string out;
  for (const auto& step : path.steps) {
    // Each step ends in a space, so the path [""], one step with an empty name, gives " " and
    // stays distinct from the empty path, which has no steps and gives "".
    out += step.isIndex ? "[" + std::to_string(step.index) + "] "
                        : fetchling::text::Utf16ToUtf8(step.name) + " ";
  }
  return out;
}

// Escapes are undone inside quoted names only, and a quote in the middle of a bare name, as in
// it's, is an ordinary character. Leading zeros are dropped, so [007] is 7. An index too large for
// 32 bits becomes 4294967295 rather than wrapping round or being refused, while 4294967294 is
// still read as itself.
TEST(JsonPath, GoodPaths) {
  const struct {
    std::u16string path;
    std::string steps;
  } cases[] = {
      {u"", ""},
      {u"scores[0].name", "scores [0] name "},
      {u"[\"key.with.dots\"]", "key.with.dots "},
      {u"['key.with.dots']", "key.with.dots "},
      {u"a.b[2][\"x y\"]", "a b [2] x y "},
      {u"[0][1]", "[0] [1] "},
      {u"player name.high score", "player name high score "},
      {u"it's", "it's "},
      {u"caf\u00e9.\U0001F600", "caf\xC3\xA9 \xF0\x9F\x98\x80 "},
      {u"[\"a\\\"b\\\\c\\/\"]", "a\"b\\c/ "},
      {u"['it\\'s']", "it's "},
      {u"['say \"hi\"']", "say \"hi\" "},
      {u"[\"\\u00e9\\ud83d\\ude00\\t\"]", "\xC3\xA9\xF0\x9F\x98\x80\t "},
      {u"[\"\"]", " "},
      {u"[007]", "[7] "},
      {u"[4294967294]", "[4294967294] "},
      {u"[99999999999999999999999]", "[4294967295] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fetchling::text::Utf16ToUtf8(c.path));
    const auto parsed = ParseJsonPath(c.path);
    // The message after << is evaluated only when the assertion fails, so std::get<PathError> runs
    // only on a variant that holds no path. Stopping here also keeps the std::get<JsonPath> below
    // from throwing.
    ASSERT_TRUE(std::holds_alternative<JsonPath>(parsed))
        << fetchling::text::Utf16ToUtf8(std::get<PathError>(parsed).reason);
    EXPECT_EQ(Steps(std::get<JsonPath>(parsed)), c.steps);
  }
}

// Characters count from 1. A missing piece is reported where it should have stood, so "a." gives
// 3, one past its end. A bracket or quote left open is reported at the opening one: "a[0" gives 2.
// A faulty escape is reported at its backslash, so ["\x"] gives 3.
TEST(JsonPath, BadPathsSayWhereAndWhy) {
  constexpr char16_t kNoName[] = u"a name must follow '.'";
  constexpr char16_t kBrackets[] = u"brackets hold an index (0, 1, ...) or a name in quotes";
  constexpr char16_t kQuoted[] = u"a name in quotes goes in brackets, as [\"a.b\"] or ['a.b']";
  constexpr char16_t kHalfPair[] = u"\\uD800 to \\uDFFF come in pairs, a high one then a low one";
  const struct {
    std::u16string path;
    std::size_t character;
    std::u16string reason;
  } cases[] = {
      {u".a", 1, u"a path starts with a name or '['"},
      {u"a.", 3, kNoName},
      {u"a..b", 3, kNoName},
      {u"a.[0]", 3, kNoName},
      {u"a[", 2, u"this '[' is not closed"},
      {u"a[0", 2, u"this '[' is not closed"},
      {u"a[\"x\"", 2, u"this '[' is not closed"},
      {u"a[]", 3, kBrackets},
      {u"a[-1]", 3, kBrackets},
      {u"a[x]", 3, kBrackets},
      {u"a[ 0]", 3, kBrackets},
      {u"a[1.5]", 4, u"expected ']'"},
      {u"a[\"x\" ]", 6, u"expected ']'"},
      {u"a[\"x", 3, u"this quote is not closed"},
      {u"a['x\"]", 3, u"this quote is not closed"},
      {u"a[0]b", 5, u"expected '.' or '[' after ']'"},
      {u"a]", 2, u"']' without its '['"},
      {u"\"a\"", 1, kQuoted},
      {u"a.'b'", 3, kQuoted},
      {u"[\"\\x\"]", 3, u"a backslash must be followed by one of \" \\ / b f n r t u"},
      {u"[\"a\\", 4, u"a backslash must be followed by one of \" \\ / b f n r t u"},
      {u"[\"\\u12\"]", 3, u"\\u must be followed by 4 hexadecimal digits"},
      {u"[\"\\ud83d\"]", 3, kHalfPair},
      {u"[\"\\ude00\\ud83d\"]", 3, kHalfPair},
      {u"[\"\\ud83d\\u0041\"]", 3, kHalfPair},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fetchling::text::Utf16ToUtf8(c.path));
    const auto parsed = ParseJsonPath(c.path);
    // Fatal, because the lines below take the PathError out of the variant.
    ASSERT_TRUE(std::holds_alternative<PathError>(parsed));
    EXPECT_EQ(std::get<PathError>(parsed).character, c.character);
    EXPECT_EQ(std::u16string(std::get<PathError>(parsed).reason), c.reason);
  }
}

}  // namespace
