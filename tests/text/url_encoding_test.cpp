/*
 * Checks percent-encoding, decoding and text replacement on UTF-16 text. The encoder treats each
 * 16-bit code unit on its own, so a surrogate pair becomes two three-byte sequences. The decoder
 * reverses that, also accepts four-byte and overlong forms, and gives nullopt for input it cannot
 * read. A table holds the single cases, a sweep covers each code unit, and a long text shows how
 * the cost grows.
 */
#include "text/url_encoding.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fetchling::text {
namespace {

using Result = std::optional<std::u16string>;

// The calls run while the table is built, so an entry holds a finished result and one type serves
// all three functions. A plain string from the encoder becomes a filled optional.
struct TextCase {
  const char* name;
  Result actual;
  Result expected;  // nullopt: the call must fail
};

TEST(UrlEncodingTest, EncodesDecodesAndReplacesAsDocumented) {
  const std::u16string grinningFace = u"\U0001F600";  // two code units
  // U+1F600 is the pair D83D DE00, which encodes as ED A0 BD and ED B8 80. Its four-byte form F0
  // 9F 98 80 is accepted too, but only the low 16 bits are kept, so it gives F600 and not the
  // pair.
  const std::vector<TextCase> cases = {
      {"space and bang", UrlEncode(u"Hello World!"), u"Hello%20World%21"},
      {"unreserved kept", UrlEncode(u"a-b_c.d~e"), u"a-b_c.d~e"},
      {"all letters and digits kept",
       UrlEncode(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
       u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"},
      {"plus and percent escaped", UrlEncode(u"+%/?&="), u"%2B%25%2F%3F%26%3D"},
      {"two-byte character", UrlEncode(u"\u00E9"), u"%C3%A9"},
      {"three-byte character", UrlEncode(u"\u20AC"), u"%E2%82%AC"},
      {"control and DEL bytes", UrlEncode(std::u16string(u"\0\x7F", 2)), u"%00%7F"},
      {"empty encodes to empty", UrlEncode(u""), u""},
      {"surrogate pair as two sequences", UrlEncode(grinningFace), u"%ED%A0%BD%ED%B8%80"},

      {"lower-case hex", UrlDecode(u"%c3%a9"), u"\u00E9"},
      {"upper-case hex", UrlDecode(u"%C3%A9"), u"\u00E9"},
      {"plus stays plus", UrlDecode(u"a+b"), u"a+b"},
      {"mixed escapes and plain", UrlDecode(u"%41%42C"), u"ABC"},
      {"escaped percent", UrlDecode(u"100%25"), u"100%"},
      {"unescaped non-ASCII kept", UrlDecode(u"\u00E9\u20AC"), u"\u00E9\u20AC"},
      {"two three-byte surrogates", UrlDecode(u"%ED%A0%BD%ED%B8%80"), grinningFace},
      {"four-byte keeps low 16 bits", UrlDecode(u"%F0%9F%98%80"), u"\xF600"},
      {"overlong accepted", UrlDecode(u"%C0%AF"), u"/"},
      {"overlong five-byte accepted", UrlDecode(u"%F8%80%80%80%81"), u"\x0001"},
      {"largest code point", UrlDecode(u"%F4%8F%BF%BF"), u"\xFFFF"},
      {"empty decodes to empty", UrlDecode(u""), u""},
      {"invalid lead byte FF", UrlDecode(u"%FF"), std::nullopt},
      {"sequence cut short", UrlDecode(u"%C3"), std::nullopt},
      {"sequence broken", UrlDecode(u"%C3A"), std::nullopt},
      {"stray continuation byte", UrlDecode(u"%A9"), std::nullopt},
      {"above U+10FFFF", UrlDecode(u"%F4%90%80%80"), std::nullopt},
      {"percent last", UrlDecode(u"100%"), std::nullopt},
      {"percent second-to-last", UrlDecode(u"%4"), std::nullopt},
      {"percent without hex", UrlDecode(u"%zz"), std::nullopt},
      {"one hex digit then other", UrlDecode(u"%4g0"), std::nullopt},

      {"inserted text not searched again", StringReplace(u"aaa", u"a", u"aa"), u"aaaaaa"},
      {"replace with empty", StringReplace(u"abcabc", u"bc", u""), u"aa"},
      {"case-sensitive", StringReplace(u"ABC", u"b", u"x"), u"ABC"},
      {"non-overlapping, left to right", StringReplace(u"aaaa", u"aa", u"b"), u"bb"},
      {"to contains from", StringReplace(u"xax", u"a", u"bab"), u"xbabx"},
      {"from longer than text", StringReplace(u"ab", u"abc", u"z"), u"ab"},
      {"whole text", StringReplace(u"abc", u"abc", u"z"), u"z"},
      {"empty from fails", StringReplace(u"abc", u"", u"z"), std::nullopt},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST(UrlEncodingTest, EveryCodeUnitSurvivesARoundTrip) {
  // The counter is wider than 16 bits because a char16_t would wrap from FFFF to 0 and the loop
  // would never end.
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const std::u16string text(1, static_cast<char16_t>(unit));
    const std::u16string encoded = UrlEncode(text);
    // Stops at the first bad unit instead of reporting up to 65,536 of them. The range includes
    // lone surrogates, which must survive too.
    ASSERT_EQ(UrlDecode(encoded), text)
        << "code unit " << std::hex << static_cast<std::uint32_t>(unit);
  }
}

// A quadratic implementation takes minutes here; a linear one takes milliseconds.
TEST(UrlEncodingTest, HandlesAMebibyteOfText) {
  const std::u16string pattern = u"a b\u00E9\u20AC\xD83D\xDE00+%";
  std::u16string text;
  while (text.size() < (1u << 20)) text += pattern;

  const std::u16string encoded = UrlEncode(text);
  EXPECT_EQ(UrlDecode(encoded), text);

  const std::u16string replacement = u"[space]";
  std::u16string expected;
  // The text is made of whole copies of the 9-unit pattern: 116,509 of them, or 1,048,581 units,
  // so the division leaves no remainder. Each copy holds one space and so gets one replacement.
  for (std::size_t i = 0; i < text.size() / pattern.size(); ++i) {
    expected += u"a" + replacement + u"b\u00E9\u20AC\xD83D\xDE00+%";
  }
  EXPECT_EQ(StringReplace(text, u" ", replacement), expected);
}

}  // namespace
}  // namespace fetchling::text
