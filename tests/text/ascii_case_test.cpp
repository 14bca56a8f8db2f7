/*
 * Checks that case folding changes ASCII letters alone, in UTF-16 and in byte strings, and that
 * the prefix and equality comparisons fold the same way. Each comparison case goes to both
 * functions, with its own expected answer for each.
 */
#include "text/ascii_case.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fetchling::text {
namespace {

// '@' and '[' sit just outside 'A'-'Z', '`' and '{' just outside 'a'-'z'; U+00C0/U+00E0 and the
// byte 0xC3 are letters that must not fold.
TEST(AsciiCaseTest, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(LowerAscii(u"@AZ[`az{\u00C0\u00E0"), u"@az[`az{\u00C0\u00E0");
  EXPECT_EQ(LowerAscii(std::string_view("@AZ[`az{\xC3\x80")), "@az[`az{\xC3\x80");
  EXPECT_EQ(UpperAscii("@AZ[`az{\xC3\xA0"), "@AZ[`AZ{\xC3\xA0");
}

TEST(AsciiCaseTest, ComparesNamesAndPrefixes) {
  struct Case {
    std::u16string name;
    std::u16string prefix;
    bool startsWith;
    bool equals;
  };
  // An empty prefix starts any name but equals only the empty one. A prefix longer than the name
  // fails both checks. The last three pairs differ by 0x20, just as the two cases of a letter do,
  // yet must stay different.
  const std::vector<Case> cases = {
      {u"Query1", u"", true, false},          {u"", u"", true, true},
      {u"Query1", u"query", true, false},     {u"QUERY", u"query", true, true},
      {u"Query1", u"Query12", false, false},  {u"Qu", u"Query", false, false},
      {u"\u00C0b", u"\u00E0b", false, false}, {u"[x", u"{x", false, false},
      {u"q@", u"Q`", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name) + " / " + testing::PrintToString(c.prefix));
    EXPECT_EQ(StartsWithIgnoringAsciiCase(c.name, c.prefix), c.startsWith);
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.name, c.prefix), c.equals);
  }
}

}  // namespace
}  // namespace fetchling::text
