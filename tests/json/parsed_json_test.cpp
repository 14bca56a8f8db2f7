// Values found by path as the game reads them as text: strings unquoted and unescaped, numbers
// exactly as the response writes them, containers as compact JSON; nothing where a path leads
// nowhere. Deep nesting takes no recursion.
#include "json/parsed_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <string>

#include "json/json_rendering.hpp"
#include "text/utf.hpp"

namespace {

using fetchling::json::JsonNode;
using fetchling::json::JsonPath;
using fetchling::json::ParsedJson;
using fetchling::text::Utf16ToUtf8;
using fetchling::text::Utf8ToUtf16;

// The document of a text; it keeps its text, which it reads from.
std::shared_ptr<const ParsedJson> Parsed(std::u16string text) {
  // Holds the text and its document together. Members are destroyed in reverse order, so the
  // document goes before the text it reads from; keep the text declared first.
  struct Read {
    std::u16string text;
    std::unique_ptr<const ParsedJson> document;
  };
  auto read = std::make_shared<Read>();
  read->text = std::move(text);
  // Parses the string in its final place. Parsing the parameter and moving it afterwards could
  // leave the document reading from the old storage, above all with short strings, which are kept
  // inside the string object itself.
  auto parsed = ParsedJson::Parse(read->text);
  if (auto* document = std::get_if<std::unique_ptr<const ParsedJson>>(&parsed)) {
    read->document = std::move(*document);
    // This shared_ptr points at the document but shares ownership of the whole Read, so the text
    // lives as long as any caller holds the document.
    return std::shared_ptr<const ParsedJson>(read, read->document.get());
  }
  // ADD_FAILURE records the failure without leaving the function, so callers get null and must
  // check it before they use the document.
  ADD_FAILURE() << "not JSON at line " << std::get<fetchling::json::SyntaxError>(parsed).line;
  return nullptr;
}

std::shared_ptr<const ParsedJson> Parsed(std::string_view utf8) {
  return Parsed(Utf8ToUtf16(utf8));
}

const JsonNode* Find(const ParsedJson& document, std::u16string_view path) {
  // A path that does not parse makes std::get throw, so the paths in these tests must be well
  // formed even when they are meant to find nothing.
  return document.Find(std::get<JsonPath>(fetchling::json::ParseJsonPath(path)));
}

// The text at `path` as UTF-8, or nothing when nothing is there.
std::optional<std::string> TextAt(const ParsedJson& document, std::u16string_view path) {
  const JsonNode* value = Find(document, path);
  // Keeps a missing value apart from a JSON null, which is found and reads as empty text.
  if (value == nullptr) return std::nullopt;
  return Utf16ToUtf8(fetchling::json::ValueText(document, *value));
}

constexpr char kLeaderboard[] = R"({
  "scores": [
    {"name": "Ada", "points": 1200, "ratio": 0.75, "tags": ["a", "b"]},
    {"name": "Bob \"the builder\"\n", "points": -3, "ratio": 1.50, "tags": []}
  ],
  "key.with.dots": true,
  "x y": {"z": null, "w": false},
  "big": 12345678901234567890,
  "huge": 1E400,
  "exp": 1e2,
  "negzero": -0,
  "precise": 3.141592653589793238462643383279,
  "unicode": "caf\u00e9 \ud83d\ude00 \u0000end",
  "raw": "Gr\u00fc\u00dfe",
  "dup": 1, "dup": 2,
  "empty": {}, "none": [],
  "nested": {"a": {"b": [[1, 2], [3, {"c": "deep"}]]}}
})";

// Numbers come back as spelled: 1.50 keeps its last zero, -0 its sign, and 1E400 its text although
// no double holds it. The first of two members with one name wins, so dup is 1. The expected
// "unicode" text gives its length, 15 bytes, because it contains a zero byte: 5 for the accented
// word, a space, 4 for the emoji, a space, the zero and "end".
TEST(ParsedJson, ValuesAsTheGameReadsThem) {
  const std::shared_ptr<const ParsedJson> document = Parsed(kLeaderboard);
  ASSERT_TRUE(document);
  const struct {
    std::u16string path;
    std::string text;
  } cases[] = {
      {u"scores[0].name", "Ada"},
      {u"scores[0].points", "1200"},
      {u"scores[0].ratio", "0.75"},
      {u"scores[1].name", "Bob \"the builder\"\n"},
      {u"scores[1].points", "-3"},
      {u"scores[1].ratio", "1.50"},
      {u"scores[0].tags", "[\"a\",\"b\"]"},
      {u"scores[1].tags", "[]"},
      {u"scores[1]",
       "{\"name\":\"Bob \\\"the builder\\\"\\n\",\"points\":-3,\"ratio\":1.50,\"tags\":[]}"},
      {u"[\"key.with.dots\"]", "true"},
      {u"['x y'].w", "false"},
      {u"['x y'].z", ""},
      {u"['x y']", "{\"z\":null,\"w\":false}"},
      {u"big", "12345678901234567890"},
      {u"huge", "1E400"},
      {u"exp", "1e2"},
      {u"negzero", "-0"},
      {u"precise", "3.141592653589793238462643383279"},
      {u"unicode", std::string("caf\xC3\xA9 \xF0\x9F\x98\x80 \0end", 15)},
      {u"raw",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {u"dup", "1"},
      {u"empty", "{}"},
      {u"none", "[]"},
      {u"nested.a.b[1][1].c", "deep"},
      {u"nested.a.b[0]", "[1,2]"},
      {u"nested", "{\"a\":{\"b\":[[1,2],[3,{\"c\":\"deep\"}]]}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fetchling::text::Utf16ToUtf8(c.path));
    EXPECT_EQ(TextAt(*document, c.path), c.text);
  }
}

// Covers an index past the end, a name step on an array, an index step on an object, and any step
// into a string or number. Names match whole and by case, so neither "Scores" nor 'key' finds a
// member. 4294967295 is what an oversized index is read as, so it must lead nowhere too.
TEST(ParsedJson, PathsThatLeadNowhereFindNothing) {
  const std::shared_ptr<const ParsedJson> document = Parsed(kLeaderboard);
  ASSERT_TRUE(document);
  for (const std::u16string path :
       {u"scores[2]", u"scores[0].nope", u"scores.name", u"[0]", u"scores[0].name.x",
        u"scores[0].name[0]", u"big[0]", u"empty.a", u"none[0]", u"Scores", u"['key']",
        u"scores[4294967295]"}) {
    EXPECT_EQ(Find(*document, path), nullptr) << fetchling::text::Utf16ToUtf8(path);
  }
}

TEST(ParsedJson, CountsItemsAndMembers) {
  const std::shared_ptr<const ParsedJson> document = Parsed(kLeaderboard);
  ASSERT_TRUE(document);
  EXPECT_EQ(fetchling::json::ChildCount(*Find(*document, u"scores")), 2u);
  EXPECT_EQ(fetchling::json::ChildCount(*Find(*document, u"scores[0]")), 4u);
  EXPECT_EQ(fetchling::json::ChildCount(*Find(*document, u"empty")), 0u);
  // A string has no children, whatever its length.
  EXPECT_EQ(fetchling::json::ChildCount(*Find(*document, u"scores[0].name")), 0u);
  EXPECT_EQ(fetchling::json::ChildCount(document->Root()), 15u) << "both \"dup\" members count";
}

TEST(ParsedJson, TheWholeDocumentReadsBackAsItsCompactForm) {
  const std::shared_ptr<const ParsedJson> document = Parsed(kLeaderboard);
  ASSERT_TRUE(document);
  const std::string compact = Utf16ToUtf8(fetchling::json::ValueText(*document, document->Root()));
  // The first 46 characters show that the white space between tokens is gone. The comparison below
  // then shows that the compact form is stable: parsed and written again, it does not change.
  EXPECT_EQ(compact.substr(0, 46), R"({"scores":[{"name":"Ada","points":1200,"ratio")");
  const std::shared_ptr<const ParsedJson> again = Parsed(compact);
  ASSERT_TRUE(again);
  EXPECT_EQ(Utf16ToUtf8(fetchling::json::ValueText(*again, again->Root())), compact);
}

// The empty path names the root, so a bare scalar can be read as a document. A leading byte order
// mark is skipped and does not appear in the text read back.
TEST(ParsedJson, ScalarDocumentsAndAByteOrderMark) {
  for (const auto& [text, read] : {std::pair{"  42  ", "42"},
                                   {"\"plain\"", "plain"},
                                   {"\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}"},
                                   {"null", ""},
                                   {"true", "true"}}) {
    const std::shared_ptr<const ParsedJson> document = Parsed(text);
    ASSERT_TRUE(document) << text;
    EXPECT_EQ(TextAt(*document, u""), read);
  }
}

// Parsing, following a path of 200000 steps, rendering and freeing the document each meet the full
// depth, so a recursive version of any of them could overflow the stack.
TEST(ParsedJson, DeepNestingTakesNoRecursion) {
  constexpr std::size_t kDepth = 200000;
  const std::string text = std::string(kDepth, '[') + "\"bottom\"" + std::string(kDepth, ']');
  const std::shared_ptr<const ParsedJson> document = Parsed(text);
  ASSERT_TRUE(document);
  std::u16string path;
  for (std::size_t i = 0; i < kDepth; ++i) path += u"[0]";
  EXPECT_EQ(TextAt(*document, path), "bottom");
  // One step more lands on the string at the bottom, which has no items.
  EXPECT_EQ(TextAt(*document, path + u"[0]"), std::nullopt);
  EXPECT_EQ(TextAt(*document, u""), text);
}

TEST(ParsedJson, EveryNumberKeepsItsOwnText) {
  // Numbers beside strings that hold digits and minus signs, and in member names.
  const std::shared_ptr<const ParsedJson> document =
      Parsed(R"({"-1": "2-3", "a": [10, "4e5", -6.5e-7, {"7": 8}], "\"9\"": 0})");
  ASSERT_TRUE(document);
  // The input has spaces and this text has none, so it is put together value by value. A number
  // paired with the wrong stretch of text, such as the 4e5 inside a string, would show here.
  EXPECT_EQ(TextAt(*document, u""), R"({"-1":"2-3","a":[10,"4e5",-6.5e-7,{"7":8}],"\"9\"":0})");
}

// Numbers are read from their text: an integer beyond 64 bits keeps every digit, 0e999 is 0, and a
// fraction after more than 19 digits is read whole.
TEST(ParsedJson, NumbersAreReadFromTheirText) {
  const std::shared_ptr<const ParsedJson> document = Parsed(
      "[12345678901234567890, 0.1, 1e-400, 0e999, -1E400, 3.141592653589793, -0, 7,"
      " 800000000000000000000000.5, 0.0000000000000000000000000000000000000000000001e-300,"
      " 1000000000000000000000000000000000000000e300]");
  ASSERT_TRUE(document);
  // The last two values fit a double only if digits and exponent are judged together: e-300 and
  // e300 are each in range, but the many zeros push one down to 0 and the other up to infinity.
  const double expected[] = {
      12345678901234567890.0,     0.1, 0.0,     0.0, -HUGE_VAL, 3.141592653589793, -0.0, 7.0,
      800000000000000000000000.5, 0.0, HUGE_VAL};
  // Fatal, so that the loop asks only for children that exist.
  ASSERT_EQ(fetchling::json::ChildCount(document->Root()), std::size(expected));
  for (std::uint32_t i = 0; i < std::size(expected); ++i) {
    const JsonNode& number = document->Child(document->Root(), i);
    EXPECT_EQ(document->NumberValue(number), expected[i]) << Utf16ToUtf8(document->Written(number));
    EXPECT_EQ(fetchling::json::ValueText(*document, number), document->Written(number));
  }
  // -0.0 == 0.0 holds, so the comparison in the loop cannot see the sign; item 6 is the -0.
  EXPECT_TRUE(std::signbit(document->NumberValue(document->Child(document->Root(), 6))));
  // Doubles of this size lie far more than 1 apart, so the .5 can only be seen in the written
  // text.
  EXPECT_EQ(document->Written(document->Child(document->Root(), 8)), u"800000000000000000000000.5");
}

// An object of many members is found by name through an index, which must find each member of
// its own object only, the first of two with one name, and names written with escapes.
TEST(ParsedJson, MembersOfLargeObjectsAreFoundByName) {
  // The two twins stand with 100 other members between them, so the lookup has to prefer the
  // earlier one and not merely the nearest or last added.
  std::string many = "{\"twin\": \"first\"";
  for (int i = 0; i < 100; ++i) many += ", \"m" + std::to_string(i) + "\": " + std::to_string(i);
  many += R"(, "twin": "second", "caf\u00e9": "escaped", "\ud83d\ude00": "pair", "": "empty"})";
  std::string other = "{";
  for (int i = 0; i < 40; ++i) other += (i ? ", \"o" : "\"o") + std::to_string(i) + "\": true";
  other += "}";
  const std::shared_ptr<const ParsedJson> document =
      Parsed("{\"many\": " + many + ", \"other\": " + other + ", \"m5\": \"root\"}");
  ASSERT_TRUE(document);
  const struct {
    std::u16string path;
    std::optional<std::string> text;
  } cases[] = {
      {u"many.m0", "0"},
      {u"many.m57", "57"},
      {u"many.m99", "99"},
      {u"many.twin", "first"},
      {u"many['caf\\u00e9']", "escaped"},
      {u"many.caf\u00e9", "escaped"},
      {u"many.\U0001F600", "pair"},
      {u"many['']", "empty"},
      {u"m5", "root"},
      {u"other.o39", "true"},
      {u"many.m100", std::nullopt},
      {u"many.o1", std::nullopt},
      {u"other.m1", std::nullopt},
      {u"many.M1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.path));
    EXPECT_EQ(TextAt(*document, c.path), c.text);
  }
  // 105 is both twins, the 100 numbered members and the three after them. Positions follow the
  // text: the first twin is 0, m0 to m99 are 1 to 100, the second twin is 101, and the escaped
  // name is 102, which MemberName gives unescaped.
  EXPECT_EQ(fetchling::json::ChildCount(*Find(*document, u"many")), 105u);
  EXPECT_EQ(document->MemberName(*Find(*document, u"many"), 102), u"caf\u00e9");
}

// Many large objects with the same names share the index: each name finds its own object's
// member, also where the index holds another object's beside it.
TEST(ParsedJson, LargeObjectsWithTheSameNamesKeepTheirOwnMembers) {
  constexpr int kObjects = 50;
  constexpr int kNames = 20;
  std::string text = "[";
  for (int i = 0; i < kObjects; ++i) {
    text += i ? ",{" : "{";
    for (int n = 0; n < kNames; ++n) {
      // The value tells both object and name: n7 of object 3 is 307. As kNames is below 100 no two
      // values are equal, so a member taken from another object cannot pass.
      text += (n ? ",\"n" : "\"n") + std::to_string(n) + "\":" + std::to_string(i * 100 + n);
    }
    text += "}";
  }
  const std::shared_ptr<const ParsedJson> document = Parsed(text + "]");
  ASSERT_TRUE(document);
  int wrong = 0;
  for (int i = 0; i < kObjects; ++i) {
    for (int n = 0; n < kNames; ++n) {
      const std::string path = "[" + std::to_string(i) + "].n" + std::to_string(n);
      // A value that is not found also differs from the expected text and counts as wrong.
      // Counting gives one failure at the end instead of up to 1000.
      wrong += TextAt(*document, Utf8ToUtf16(path)) != std::to_string(i * 100 + n);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Half of a surrogate pair in the text reads as U+FFFD, as it did when texts went through UTF-8,
// in values, in names, and in a game's path.
TEST(ParsedJson, HalvesOfSurrogatePairsReadAsReplacementCharacters) {
  // Written as UTF-16, because a UTF-8 source could not hold the halves. The whole pair under
  // "pair" is the control: it must come through unchanged.
  const std::u16string text =
      u"{\"a\xD800\": \"x\xDC00y\", \"pair\": \"\U0001F600\", \"list\": [\"\xD83D\"]}";
  const std::shared_ptr<const ParsedJson> document = Parsed(text);
  ASSERT_TRUE(document);
  // Fatal, because the next line dereferences the same lookup.
  ASSERT_NE(Find(*document, u"a\xFFFD"), nullptr);
  EXPECT_EQ(fetchling::json::ValueText(*document, *Find(*document, u"a\xFFFD")), u"x\xFFFDy");
  EXPECT_NE(Find(*document, u"a\xD800"), nullptr) << "the path's half reads the same";
  EXPECT_EQ(document->MemberName(document->Root(), 0), u"a\xFFFD");
  EXPECT_EQ(fetchling::json::ValueText(*document, *Find(*document, u"pair")), u"\U0001F600");
  EXPECT_EQ(fetchling::json::ValueText(*document, *Find(*document, u"list")), u"[\"\xFFFD\"]");
  EXPECT_EQ(fetchling::json::ValueText(*document, document->Root()),
            u"{\"a\xFFFD\":\"x\xFFFDy\",\"pair\":\"\U0001F600\",\"list\":[\"\xFFFD\"]}");
}

}  // namespace
