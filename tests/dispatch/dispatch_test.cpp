// The common entry routines: parameters fetched by type, result flags, null texts, and numbers
// without a routine.
#include <gtest/gtest.h>

#include "fusion_host/instance.hpp"
#include "fusion_host/system.hpp"
#include "support/definition_text.hpp"
#include "support/own_plugin.hpp"
#include "support/plugin_copy.hpp"

namespace fusion_host {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ParameterRequest. Without it a failed comparison of request lists would not show the function
// and kind in this readable form.
void PrintTo(const ParameterRequest& request, std::ostream* out) {
  *out << "{function " << static_cast<int>(request.function) << ", kind " << request.kind << "}";
}

}  // namespace fusion_host

namespace {

using fetchling_test::OwnPlugin;
using fusion::RunFunction;
using fusion_host::Instance;
using fusion_host::NullText;
using fusion_host::ParameterRequest;

// The text code that action parameters are fetched with; expressions have their own,
// kExpressionParamText.
constexpr fusion::HostWord kText = fusion::kParamText;

TEST(Dispatch, ActionAndExpressionParametersAreFetchedAsTheirTypesSay) {
  Instance instance(OwnPlugin());
  instance.Action(fetchling_test::kCancelQueries, {std::u16string(u"x"), 0});
  // An action asks for each parameter with NextParameter, the first one included.
  EXPECT_EQ(instance.ParameterRequests(),
            (std::vector<ParameterRequest>{{RunFunction::NextParameter, kText},
                                           {RunFunction::NextParameter, fusion::kParamInteger}}));

  instance.Expression(fetchling_test::kStringReplace,
                      {std::u16string(u"a"), std::u16string(u"b"), std::u16string(u"c")});
  // An expression opens with FirstExpressionParameter and goes on with the Next form. The list
  // holds the latest call's requests only: with the action's two still in it, there would be five
  // here.
  EXPECT_EQ(instance.ParameterRequests(),
            (std::vector<ParameterRequest>{{RunFunction::FirstExpressionParameter, 1},
                                           {RunFunction::NextExpressionParameter, 1},
                                           {RunFunction::NextExpressionParameter, 1}}));
}

// The host learns from the flags which field of the result to read: text, float, or a plain
// integer when no flag is set. One expression of each kind is called on the same instance, so a
// flag left over from the text result would show in the integer one.
TEST(Dispatch, ResultFlagsTellTheKindOfResult) {
  Instance instance(OwnPlugin());
  const auto text = instance.Expression(fetchling_test::kUrlEncode, {std::u16string(u"a b")});
  EXPECT_EQ(text.resultFlags, fusion::kResultString);
  EXPECT_EQ(text.text, u"a%20b");

  const auto number = instance.Expression(fetchling_test::kRunningTotalQueries, {std::u16string()});
  EXPECT_EQ(number.resultFlags, 0);
  EXPECT_EQ(number.integer, 0);

  const auto percent =
      instance.Expression(fetchling_test::kRunningPercentDownloaded, {std::u16string()});
  // The value is zero as in the integer case above; only the flag tells the two apart.
  EXPECT_EQ(percent.resultFlags, fusion::kResultFloat);
  EXPECT_EQ(percent.number, 0.0f);
}

TEST(Dispatch, NullTextMakesAConditionFalseWithOneBox) {
  // The capture is made before the call so that the box is collected by the test.
  fusion_host::MessageBoxCapture boxes;
  Instance instance(OwnPlugin());
  EXPECT_FALSE(instance.Condition(fetchling_test::kOnQueryWithPrefixCompleted, {NullText{}}));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Error calling action/condition: null pointer given as string parameter.");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Tavrin - ActionOrCondition() error");
}

TEST(Dispatch, NullTextInATextExpressionGivesAnEmptyHostText) {
  fusion_host::MessageBoxCapture boxes;
  Instance instance(OwnPlugin());
  // The null stands second of three, so the request count below shows where fetching stops: after
  // "a" and the null, two requests.
  const auto result = instance.Expression(fetchling_test::kStringReplace,
                                          {std::u16string(u"a"), NullText{}, std::u16string()});
  EXPECT_EQ(result.resultFlags, fusion::kResultString);
  ASSERT_TRUE(result.text.has_value()) << "an empty host text, not null";
  EXPECT_EQ(*result.text, u"");
  // The routine was not called and the third parameter was never asked for.
  EXPECT_EQ(instance.ParameterRequests().size(), 2u);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Error calling expression: null pointer given as string parameter.");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Tavrin - Expression() error");
}

// The fallback follows the declared kind of result: a number expression gives integer 0 without
// flags, where a text expression gives an empty text with the string flag.
TEST(Dispatch, NullTextInANumberExpressionGivesZero) {
  fusion_host::MessageBoxCapture boxes;
  Instance instance(OwnPlugin());
  const auto result = instance.Expression(fetchling_test::kRunningTotalQueries, {NullText{}});
  EXPECT_EQ(result.integer, 0);
  EXPECT_EQ(result.resultFlags, 0);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// A definition file may declare entries differently from the object's own: parameters are still
// fetched as declared, and numbers that the object's routines cannot serve run the defaults.
class CustomDefinition : public ::testing::Test {
 protected:
  // Writes the definition before the library is loaded and initialised, since the first successful
  // Initialize fixes the record. The plain file name serves because no language-qualified file
  // lies in the folder. The plug-in returned belongs to copy_, so it may be used until the fixture
  // is destroyed. A failed Initialize is reported with EXPECT, as ASSERT cannot be used in a
  // function that returns a value.
  fusion_host::Plugin& Load(const fetchling_test::DefinitionArrays& arrays) {
    copy_.Folder().Write("Extensions/Fetchling.json", fetchling_test::DefinitionText(arrays));
    fusion_host::Plugin& plugin = copy_.Load();
    EXPECT_EQ(plugin.Initialize(), 0);
    return plugin;
  }

  // GoogleTest makes a new fixture for each test, so no test meets the record another one built.
  fetchling_test::PluginCopy copy_;
};

TEST_F(CustomDefinition, FloatAndUnrecognisedParametersAreFetchedInStep) {
  // The unknown type is reported while Load builds the record, so the capture has to exist before
  // that.
  fusion_host::MessageBoxCapture boxes;
  fetchling_test::DefinitionArrays arrays;
  arrays.actions = R"([{"Title": "a", "Parameters": [["Float", "f"], ["Integer", "i"],
                        ["Zone", "z"], ["Filename", "p"]]}])";
  arrays.expressions = R"([{"Title": "e(", "Returns": "Text",
      "Parameters": [["Float", "f"], ["Bogus", "b"], ["Integer", "i"], ["String", "s"]]}])";
  Instance instance(Load(arrays));
  EXPECT_EQ(boxes.Count("Error reading Parameter type; text did not match anything."), 1);

  // "Zone" and "Filename" are both asked for as text, though the value handed over for the zone is
  // a number.
  instance.Action(0, {1.5f, 2, 3, std::u16string(u"p")});
  EXPECT_EQ(instance.ParameterRequests(),
            (std::vector<ParameterRequest>{{RunFunction::NextParameter, fusion::kParamFloat},
                                           {RunFunction::NextParameter, fusion::kParamInteger},
                                           {RunFunction::NextParameter, kText},
                                           {RunFunction::NextParameter, kText}}));

  // The parameter of unknown type is fetched too, so the ones after it stay in step.
  instance.Expression(0, {1.5f, 7, 8, std::u16string(u"s")});
  // "Bogus" is fetched as an integer and takes the 7. Were it skipped, "Integer" would get the 7
  // and "String" the 8.
  EXPECT_EQ(instance.ParameterRequests(),
            (std::vector<ParameterRequest>{
                {RunFunction::FirstExpressionParameter, fusion::kParamFloat},
                {RunFunction::NextExpressionParameter, fusion::kParamInteger},
                {RunFunction::NextExpressionParameter, fusion::kParamInteger},
                {RunFunction::NextExpressionParameter, fusion::kExpressionParamText}}));
}

TEST_F(CustomDefinition, EntriesBeyondTheObjectsRoutinesRunTheDefaults) {
  // 28 actions, 7 conditions and 37 expressions: one more of each than the object has.
  std::string actions = "[";
  for (int i = 0; i < 28; ++i) actions += std::string(i ? "," : "") + R"({"Title": "a"})";
  std::string conditions = "[";
  for (int i = 0; i < 7; ++i) conditions += std::string(i ? "," : "") + R"({"Title": "c"})";
  std::string expressions = "[";
  for (int i = 0; i < 37; ++i) {
    expressions += std::string(i ? "," : "") + R"({"Title": "e(", "Returns": "Text"})";
  }
  fetchling_test::DefinitionArrays arrays{actions + "]", conditions + "]", expressions + "]"};
  Instance instance(Load(arrays));
  instance.Action(27);
  EXPECT_FALSE(instance.Condition(6));
  const auto result = instance.Expression(36);
  EXPECT_EQ(result.integer, 0);
  EXPECT_EQ(result.resultFlags, 0) << "the default expression changes nothing";
  // Conditions 0 and 3 have the object's routine although their entries differ in title.
  EXPECT_TRUE(instance.Condition(0));
}

// The opposite mismatch: one condition and one expression are declared where the object has 6 and
// 35 routines. Loading has to succeed, and number 0 still has to reach its routine.
TEST_F(CustomDefinition, FewerEntriesThanRoutinesAreServedWithoutOverrun) {
  fetchling_test::DefinitionArrays arrays;
  arrays.conditions = R"([{"Title": "On error", "Triggered": true}])";
  arrays.expressions = R"([{"Title": "Error_Text$(", "Returns": "Text"}])";
  Instance instance(Load(arrays));
  EXPECT_TRUE(instance.Condition(0));
  // Comparing with u"" also rules out a null text, as an empty optional is not equal to it.
  EXPECT_EQ(instance.Expression(0).text, u"");
}

// A number within the object's range is not enough to run its routine: the declared parameters and
// kind of result have to agree with it as well. Otherwise a routine would be called with arguments
// or a result it was not written for.
TEST_F(CustomDefinition, EntriesDeclaredOtherwiseThanTheRoutineRunTheDefaults) {
  fusion_host::MessageBoxCapture boxes;
  fetchling_test::DefinitionArrays arrays;
  // Expression 0 gives text in the object; declared as a number here. Expression 1 is not an
  // object. Condition 0 is declared with a parameter its routine does not take.
  arrays.conditions = R"([{"Title": "c", "Parameters": [["Integer", "n"]]}])";
  arrays.expressions = R"([{"Title": "e(", "Returns": "Integer"}, "not an entry",
                          {"Title": "e(", "Returns": "Float", "Parameters": [["Text", "t"]]}])";
  Instance instance(Load(arrays));
  // The same number gives true in the tests above, where it is declared without parameters, so
  // false here shows that the default ran.
  EXPECT_FALSE(instance.Condition(0, {5}));
  EXPECT_EQ(instance.Expression(0).integer, 0);
  // The string in the list still takes up number 1, which keeps the entry after it at number 2.
  EXPECT_EQ(instance.Expression(1).integer, 0);
  EXPECT_EQ(boxes.Count("Invalid JSON reference, expected object."), 1);
  // Expression 2 takes a key and gives text; declared as a float here, it gives 0.0.
  const auto declaredFloat = instance.Expression(2, {std::u16string(u"key")});
  // The default keeps to the declared kind here, so the host reads a float although the routine
  // would give text.
  EXPECT_EQ(declaredFloat.resultFlags, fusion::kResultFloat);
  EXPECT_EQ(declaredFloat.integer, 0);
  EXPECT_EQ(instance.ParameterRequests().size(), 1u) << "parameters are fetched as declared";
}

}  // namespace
