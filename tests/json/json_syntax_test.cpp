// Where a text stops being JSON: the line, the column in characters, and why.
#include "json/json_syntax.hpp"

#include <gtest/gtest.h>

#include <string>

#include "text/utf.hpp"

namespace {

using fetchling::json::SyntaxError;

std::optional<SyntaxError> CheckJsonSyntax(const std::string& utf8) {
  // The qualified name calls the library's function, which takes UTF-16; without it this helper
  // would call itself.
  return fetchling::json::CheckJsonSyntax(fetchling::text::Utf8ToUtf16(utf8));
}

// Besides each kind of value, this accepts a member name used twice in one object, white space
// around every token, and 100000 nested arrays, a depth at which one call per level could exhaust
// the stack.
TEST(JsonSyntax, JsonPasses) {
  const std::string texts[] = {
      "{}",
      "[]",
      " 42 ",
      "\"x\"",
      "true",
      "false",
      "null",
      "-0.5e+10",
      "0",
      "1E-7",
      "[1,2,{\"a\":[]}]",
      "{\"a\":{\"b\":null},\"a\":2}",
      "\"\\u00e9\\ud83d\\ude00\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
      "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"",
      "\r\n\t[ 1 , { \"k\" : [ ] } ]\r\n",
      std::string(100000, '[') + std::string(100000, ']'),
  };
  for (const std::string& text : texts) {
    const std::optional<SyntaxError> error = CheckJsonSyntax(text);
    // A text that passes leaves the error empty; its reason is read only when the expectation
    // fails, since the message is not evaluated otherwise. The cut to 80 characters keeps the
    // 200000 character case from flooding the log.
    EXPECT_FALSE(error.has_value())
        << text.substr(0, 80) << ": " << fetchling::text::Utf16ToUtf8(error->reason);
  }
}

TEST(JsonSyntax, FaultsSayLineColumnAndWhy) {
  constexpr char16_t kValue[] = u"expected a value";
  constexpr char16_t kEndsAtValue[] = u"the text ends where a value should be";
  constexpr char16_t kNumber[] = u"a number is not written as JSON writes it";
  constexpr char16_t kAfter[] = u"text after the end of the value";
  constexpr char16_t kHalfPair[] = u"\\uD800 to \\uDFFF come in pairs, a high one then a low one";
  const struct {
    std::string text;
    std::size_t line;
    std::size_t column;
    std::u16string reason;
  } cases[] = {
      {"", 1, 1, u"the text is empty"},
      {"   \n  ", 2, 3, u"the text is empty"},
      {"<html><body>Bad Gateway</body></html>", 1, 1, kValue},
      {"{\n  \"a\": 1,\n  \"b\" 2\n}", 3, 7, u"expected ':' after the member name"},
      {"{\r\n  \"a\": 1,\r\n  \"b\" 2\r\n}", 3, 7, u"expected ':' after the member name"},
      {"[1 2]", 1, 4, u"expected ',' or ']'"},
      {"{\"a\":1 \"b\":2}", 1, 8, u"expected ',' or '}'"},
      {"{\"a\":1,}", 1, 8, u"expected a member name in double quotes"},
      {"{'a':1}", 1, 2, u"expected a member name in double quotes"},
      {"{", 1, 2, u"expected a member name in double quotes"},
      {"[1,]", 1, 4, kValue},
      {"[1,", 1, 4, kEndsAtValue},
      {"[", 1, 2, kEndsAtValue},
      {"{\"a\":", 1, 6, kEndsAtValue},
      {"[1", 1, 3, u"expected ',' or ']'"},
      {"[1] x", 1, 5, kAfter},
      {"{} {}", 1, 4, kAfter},
      {"01", 1, 2, kAfter},
      {"{\"a\" : tru}", 1, 8,
       u"expected a value (true, false and null are written in small letters)"},
      {"nul", 1, 1, u"expected a value (true, false and null are written in small letters)"},
      {"True", 1, 1, kValue},
      {"NaN", 1, 1, kValue},
      {".5", 1, 1, kValue},
      {"-", 1, 1, kNumber},
      {"-a", 1, 1, kNumber},
      {"1.", 1, 1, kNumber},
      {"1.e5", 1, 1, kNumber},
      {"1e", 1, 1, kNumber},
      {"1e+", 1, 1, kNumber},
      {"\"abc", 1, 1, u"the string that starts here does not end"},
      {"[\"a\",\n \"b]", 2, 2, u"the string that starts here does not end"},
      {"\"a\tb\"", 1, 3, u"a control character in a string must be escaped"},
      {"\"a\nb\"", 1, 3, u"a control character in a string must be escaped"},
      {"\"a\\qb\"", 1, 3, u"a backslash must be followed by one of \" \\ / b f n r t u"},
      {"\"a\\'b\"", 1, 3, u"a backslash must be followed by one of \" \\ / b f n r t u"},
      {"\"\\u12\"", 1, 2, u"\\u must be followed by 4 hexadecimal digits"},
      {"\"\\u12G4\"", 1, 2, u"\\u must be followed by 4 hexadecimal digits"},
      {"\"\\ud83d\"", 1, 2, kHalfPair},
      {"\"\\ude00\\ud83d\"", 1, 2, kHalfPair},
      {"\"\\ud83d\\u0041\"", 1, 2, kHalfPair},
      // Columns count characters, not bytes.
      {"\"caf\xC3\xA9 \xF0\x9F\x98\x80\" x", 1, 10, kAfter},
      {std::string(100000, '[') + std::string(99999, ']'), 1, 200000, u"expected ',' or ']'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    const std::optional<SyntaxError> error = CheckJsonSyntax(c.text);
    // Fatal, because the error is dereferenced below.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, c.line);
    EXPECT_EQ(error->column, c.column);
    EXPECT_EQ(std::u16string(error->reason), c.reason);
  }
}

// A game's text is UTF-16: a surrogate pair is one character of a column, and half of one (which
// UTF-8 would hold as U+FFFD) is one too, and passes inside a string.
TEST(JsonSyntax, ColumnsCountSurrogatePairsAsOneCharacter) {
  constexpr char16_t kAfter[] = u"text after the end of the value";
  // In the third case the halves are in the wrong order, so they are two characters: quote 1,
  // halves 2 and 3, quote 4, space 5, and the stray x at 6. In the fourth, a lone half is 2 and
  // the whole pair after it is 3, which again puts x at 6.
  const struct {
    std::u16string text;
    std::size_t column;
    std::u16string reason;
  } cases[] = {
      {u"\"\U0001F600\" x", 5, kAfter},      {u"\"\xD83D\" x", 5, kAfter},
      {u"\"\xDE00\xD83D\" x", 6, kAfter},    {u"\"\xD83D\xD83D\xDE00\" x", 6, kAfter},
      {u"[\xD83D]", 2, u"expected a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fetchling::text::Utf16ToUtf8(c.text));
    // Calls the library directly with UTF-16, since the helper above starts from UTF-8, which
    // cannot carry half of a pair.
    const std::optional<SyntaxError> error = fetchling::json::CheckJsonSyntax(c.text);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, 1u);
    EXPECT_EQ(error->column, c.column);
    EXPECT_EQ(std::u16string(error->reason), c.reason);
  }
}

}  // namespace
