// Failures of the game's use of the object reach the game as "On error occurred" events.
#include <gtest/gtest.h>

#include "fusion_host/instance.hpp"
#include "support/game.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling_test::ErrorEvent;
using fetchling_test::OwnPlugin;
using fetchling_test::TextOf;
using fusion_host::Instance;

TEST(ErrorEvents, TextsAreEmptyBeforeAnyError) {
  Instance instance(OwnPlugin());
  EXPECT_EQ(TextOf(instance.Expression(fetchling_test::kErrorText)), u"");
  EXPECT_EQ(TextOf(instance.Expression(fetchling_test::kErrorAction)), u"");
}

TEST(ErrorEvents, TwoFailuresInOneFrameArriveOnTwoLaterFramesInOrder) {
  Instance instance(OwnPlugin());
  std::vector<ErrorEvent> events;
  fetchling_test::RecordErrors(instance, events);

  // Neither z is a hex digit, so decoding fails. The failure is only queued here, and the game
  // hears of it on a later frame.
  instance.Expression(fetchling_test::kUrlDecode, {std::u16string(u"%zz")});
  // The failing call does not change the error texts itself.
  EXPECT_EQ(TextOf(instance.Expression(fetchling_test::kErrorText)), u"");
  // The blank second parameter is the text to search for, which makes this the second failure
  // before any frame has run. Two different errors are needed so that the order of arrival can be
  // checked.
  instance.Expression(fetchling_test::kStringReplace,
                      {std::u16string(u"abc"), std::u16string(), std::u16string(u"x")});
  EXPECT_TRUE(events.empty());

  // One frame delivers one queued error, so two failures take two frames. The size assertions also
  // stop the test before events[0] or events[1] could be read out of range.
  instance.Frame();
  ASSERT_EQ(events.size(), 1u);
  instance.Frame();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (ErrorEvent{u"The URL-encoded text is not valid, and cannot be decoded.",
                                   u"URL-decoding some encoded text"}));
  EXPECT_EQ(events[1],
            (ErrorEvent{u"Replace From was blank; what is the extension meant to replace?.",
                        u"String replace"}));
  // A third frame finds nothing left to deliver, and the instance pauses.
  instance.Frame();
  EXPECT_TRUE(instance.Paused()) << "the queue is empty";
  // The texts stay until the next error.
  EXPECT_EQ(TextOf(instance.Expression(fetchling_test::kErrorAction)), u"String replace");
}

TEST(ErrorEvents, DeprecatedRunQueryTellsTheAuthorToRecreateIt) {
  Instance instance(OwnPlugin());
  std::vector<ErrorEvent> events;
  fetchling_test::RecordErrors(instance, events);
  instance.Action(fetchling_test::kRunQueryDeprecated,
                  {std::u16string(u"GET"), std::u16string(u"a.b/c")});
  // The query is refused rather than started, so the only thing to wait for is the queued error.
  fetchling_test::RunUntilIdle(instance);
  EXPECT_EQ(events, (std::vector<ErrorEvent>{
                        {u"You ran a GET query on address a.b/c using a deprecated action. Please "
                         u"recreate it. Query aborted.",
                         u"Running a query"}}));
}

TEST(ErrorEvents, HostWithoutStringSpaceGetsNull) {
  Instance instance(OwnPlugin());
  // With strings refused, the result still has the text type but holds no value, so the two are
  // checked separately.
  instance.RefuseStrings(true);
  const auto result = instance.Expression(fetchling_test::kErrorText);
  EXPECT_TRUE(result.IsText());
  EXPECT_FALSE(result.text.has_value());
}

}  // namespace
