// Texts quoted as JSON strings for a request body: what must be escaped is, the rest is kept, and
// a quoted text parses back to itself.
#include "json/json_quote.hpp"

#include <gtest/gtest.h>

#include "json/json_rendering.hpp"
#include "json/parsed_json.hpp"
#include "text/utf.hpp"

namespace {

std::u16string Quoted(std::u16string_view text) {
  // AppendQuoted adds to the end of its target, so starting from an empty string leaves just the
  // quoted text to compare.
  std::u16string out;
  fetchling::json::AppendQuoted(out, text);
  return out;
}

TEST(JsonQuote, EscapesWhatJsonNeedsEscaped) {
  const struct {
    std::u16string text;
    std::u16string quoted;
  } cases[] = {
      {u"", u"\"\""},
      {u"plain text", u"\"plain text\""},
      {u"say \"hi\" \\o/", u"\"say \\\"hi\\\" \\\\o/\""},
      {u"a\nb\tc\rd\be\ff", u"\"a\\nb\\tc\\rd\\be\\ff\""},
      {std::u16string(u"\x01\x1f\0x", 4), u"\"\\u0001\\u001f\\u0000x\""},
      {u"\x7f caf\u00e9 \U0001F600", u"\"\x7f caf\u00e9 \U0001F600\""},
      {u"\xD800x", u"\"\\ud800x\""},
      {u"x\xDE00", u"\"x\\ude00\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quoted(c.text), c.quoted) << fetchling::text::Utf16ToUtf8(c.quoted);
  }
}

TEST(JsonQuote, AQuotedTextParsesBackToItself) {
  const std::u16string text =
      u"Name: \"Ada\" \\ path C:\\games\\save\r\n\ttab \x01 caf\u00e9 \U0001F600 </script>";
  // Kept in a variable because the document reads from this text and needs it alive until
  // ValueText has run.
  const std::u16string quoted = Quoted(text);
  auto parsed = fetchling::json::ParsedJson::Parse(quoted);
  auto* document = std::get_if<std::unique_ptr<const fetchling::json::ParsedJson>>(&parsed);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(fetchling::json::ValueText(**document, (*document)->Root()), text);
}

}  // namespace
