// URL encoding, decoding and string replace as the game calls them.
#include <gtest/gtest.h>

#include "fusion_host/instance.hpp"
#include "support/game.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling_test::ErrorEvent;
using fetchling_test::OwnPlugin;
using fetchling_test::TextOf;
using fusion_host::Instance;
using fusion_host::Param;

// One call of an expression on a fresh object, with the text it must return and the error it must
// raise.
struct Case {
  int expression;
  std::vector<Param> params;
  std::u16string result;
  std::u16string errorText;  // empty: no error event
};

TEST(TextExpressions, AnswerAndReportThroughTheHost) {
  const std::u16string kInvalid = u"The URL-encoded text is not valid, and cannot be decoded.";
  // Each UTF-16 code unit is encoded by itself: U+1F600 is D83D DE00, giving ED A0 BD and ED B8 80
  // instead of one four-byte sequence. A plus sign is not decoded to a space. "100%" lacks its two
  // digits, and "%C3" is a lead byte without its continuation. Replacing "a" with "aa" in "aaa"
  // gives six letters, so inserted text is not searched again.
  const Case cases[] = {
      {fetchling_test::kUrlEncode, {std::u16string(u"Hello World!")}, u"Hello%20World%21", u""},
      {fetchling_test::kUrlEncode, {std::u16string(u"\U0001F600")}, u"%ED%A0%BD%ED%B8%80", u""},
      {fetchling_test::kUrlEncode, {std::u16string()}, u"", u""},
      {fetchling_test::kUrlDecode, {std::u16string()}, u"", u""},
      {fetchling_test::kUrlDecode, {std::u16string(u"%c3%a9")}, u"\u00e9", u""},
      {fetchling_test::kUrlDecode, {std::u16string(u"a+b")}, u"a+b", u""},
      {fetchling_test::kUrlDecode, {std::u16string(u"100%")}, u"<error>", kInvalid},
      {fetchling_test::kUrlDecode, {std::u16string(u"%C3")}, u"<error>", kInvalid},
      {fetchling_test::kStringReplace,
       {std::u16string(u"aaa"), std::u16string(u"a"), std::u16string(u"aa")},
       u"aaaaaa",
       u""},
      {fetchling_test::kStringReplace,
       {std::u16string(u"ABC"), std::u16string(u""), std::u16string(u"x")},
       u"<error>",
       u"Replace From was blank; what is the extension meant to replace?."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.result.begin(), c.result.end()));
    // A new instance for each case keeps errors and texts of one case from reaching the next.
    Instance instance(OwnPlugin());
    std::vector<ErrorEvent> events;
    fetchling_test::RecordErrors(instance, events);
    EXPECT_EQ(TextOf(instance.Expression(c.expression, c.params)), c.result);
    fetchling_test::RunUntilIdle(instance);
    if (c.errorText.empty()) {
      EXPECT_TRUE(events.empty());
    } else {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].text, c.errorText);
    }
  }
}

TEST(TextExpressions, EveryCodeUnitSurvivesEncodeThenDecode) {
  Instance instance(OwnPlugin());
  // The counter is wider than a code unit on purpose: a char16_t would wrap from 0xFFFF to 0 and
  // the loop would never end. The range includes the surrogates D800 to DFFF, each tested alone.
  for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
    const std::u16string text(1, static_cast<char16_t>(unit));
    const std::u16string encoded = TextOf(instance.Expression(fetchling_test::kUrlEncode, {text}));
    ASSERT_EQ(TextOf(instance.Expression(fetchling_test::kUrlDecode, {encoded})), text)
        << "code unit " << static_cast<unsigned>(unit);
  }
}

TEST(TextExpressions, HugeAndMalformedTextsAreHandled) {
  Instance instance(OwnPlugin());
  const std::u16string huge(1 << 20, u'\u00e9');
  const std::u16string encoded = TextOf(instance.Expression(fetchling_test::kUrlEncode, {huge}));
  // U+00E9 is the two bytes C3 A9, written as "%C3%A9", so 1,048,576 units become 6,291,456.
  EXPECT_EQ(encoded.size(), huge.size() * 6);
  EXPECT_EQ(TextOf(instance.Expression(fetchling_test::kUrlDecode, {encoded})), huge);

  // The first escape ends at the x, which is not a hex digit, so this is three units: a high
  // surrogate, x and a low surrogate.
  const std::u16string loneSurrogates = u"\xD800x\xDFFF";
  EXPECT_EQ(TextOf(instance.Expression(fetchling_test::kUrlEncode, {loneSurrogates})),
            u"%ED%A0%80x%ED%BF%BF");
  // The single x grows to over a million units, while the unpaired surrogates on both sides must
  // come through unchanged.
  EXPECT_EQ(TextOf(instance.Expression(fetchling_test::kStringReplace,
                                       {loneSurrogates, std::u16string(u"x"), huge})),
            u"\xD800" + huge + u"\xDFFF");
}

}  // namespace
