#include "text/ucs2.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fetchling::text {
namespace {

TEST(Ucs2Test, EncodesEachCodeUnitOnItsOwn) {
  struct Case {
    std::u16string units;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {u"\x7F", "\x7F"},
      {u"\x80", "\xC2\x80"},
      {u"\x7FF", "\xDF\xBF"},
      {u"\x800", "\xE0\xA0\x80"},
      {u"\xFFFF", "\xEF\xBF\xBF"},
      {u"\xD800", "\xED\xA0\x80"},  // a lone high surrogate
      {u"\xDFFF", "\xED\xBF\xBF"},  // a lone low surrogate
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.units));
    EXPECT_EQ(Ucs2ToUtf8(c.units), c.bytes);
  }
}

TEST(Ucs2Test, ReadsEverySequenceAsOneCodeUnit) {
  struct Case {
    std::string bytes;
    std::optional<std::u16string> units;  // nullopt: not readable
  };
  const std::vector<Case> cases = {
      {"", u""},
      {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"\xC1\xBF", u"\x7F"},                    // overlong two-byte
      {"\xE0\x80\x80", std::u16string(1, 0)},   // overlong three-byte
      {"\xF0\x9F\x98\x80", u"\xF600"},          // U+1F600, low 16 bits
      {"\xF4\x8F\xBF\xBF", u"\xFFFF"},          // U+10FFFF
      {"\xF8\x80\x80\x80\x81", u"\x0001"},      // five-byte
      {"\xFC\x80\x80\x80\x81\x81", u"\x0041"},  // six-byte
      {"\xF4\x90\x80\x80", std::nullopt},       // U+110000
      {"\xF8\x88\x80\x80\x80", std::nullopt},   // five-byte U+200000
      {"\xFD\x80\x80\x80\x80\x80", std::nullopt},
      {"\x80", std::nullopt},
      {"a\xBF", std::nullopt},
      {"\xE2\x82", std::nullopt},  // cut short by the end
      {"\xE2\x82"
       "a",
       std::nullopt},
      {"\xC3\xC3\xA9", std::nullopt},
      {"\xFF\x80\x80\x80\x80", std::nullopt},  // six-byte lead, five bytes left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(Utf8ToUcs2(c.bytes), c.units);
  }
}

}  // namespace
}  // namespace fetchling::text
