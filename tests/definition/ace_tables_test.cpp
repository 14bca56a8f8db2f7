// The host-visible records of actions, conditions and expressions: what each type name becomes,
// and what happens to entries that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definition_scene.hpp"

namespace fetchling_test {
namespace {

using Words = std::vector<std::uint16_t>;

// An entry's number counts within its own list, so action 0, condition 0 and expression 0 are
// different records and a lookup needs the export name as well.
constexpr const char* kActions = "GetActionInfos";
constexpr const char* kConditions = "GetConditionInfos";
constexpr const char* kExpressions = "GetExpressionInfos";
// Flags expected of a condition unless its "Triggered" is the JSON value true. A missing member,
// false, the text "true" and the number 1 all give this value, as does an entry that is not an
// object.
constexpr std::uint16_t kNotTriggered = 0x0220;

// id, flags, count, the codes, one zero word per code.
Words Record(int number, std::uint16_t flags, const Words& codes) {
  // The count is taken from the codes, so the two cannot disagree: Record(3, 0, {40, 45}) gives 3,
  // 0, 2, 40, 45, 0, 0.
  Words words = {static_cast<std::uint16_t>(number), flags,
                 static_cast<std::uint16_t>(codes.size())};
  words.insert(words.end(), codes.begin(), codes.end());
  words.insert(words.end(), codes.size(), 0);
  return words;
}

// One entry whose "Parameters" has `count` parameters of `type`.
std::string EntryWithParams(int count, const std::string& type, const std::string& extra = "") {
  // The pieces are joined as raw JSON with nothing escaped, so a non-empty extra must end with its
  // own comma. Two of "Text" give {"Parameters": [["Text", "p"], ["Text", "p"]]}.
  std::string params;
  for (int i = 0; i < count; ++i) params += (i ? ", [\"" : "[\"") + type + "\", \"p\"]";
  return "{" + extra + "\"Parameters\": [" + params + "]}";
}

// One row of expectations. The number is both what is asked for and the first of the words, so a
// record returned for the wrong entry fails.
struct ExpectedRecord {
  const char* exportName;
  int number;
  Words words;
};

// Writes the words out by hand instead of calling Record, which keeps one check of the layout that
// does not depend on the helper: number 4, flags 0, three codes, then three zeros.
TEST(OwnDocumentTables, ActionFourAsTheHostSeesIt) {
  DefinitionScene scene;
  ASSERT_EQ(scene.Initialize(), 0);
  EXPECT_EQ(scene.HostRecord(kActions, 4), (Words{4, 0, 3, 22, 22, 45, 0, 0, 0}));
}

TEST(OwnDocumentTables, EveryRecord) {
  const Words text2 = {45, 45};
  const Words prefix = {3};
  const std::vector<ExpectedRecord> expected = {
      {kActions, 0, Record(0, 0, text2)},
      {kActions, 1, Record(1, 0, text2)},
      {kActions, 2, Record(2, 0, text2)},
      {kActions, 3, Record(3, 0, {40, 45})},
      {kActions, 4, Record(4, 0, {22, 22, 45})},
      {kActions, 5, Record(5, 0, {40})},
      {kActions, 6, Record(6, 0, text2)},
      {kActions, 7, Record(7, 0, {45, 45, 45})},
      {kActions, 8, Record(8, 0, {45, 22})},
      {kActions, 15, Record(15, 0, {22, 22})},
      {kActions, 16, Record(16, 0, {})},
      {kActions, 17, Record(17, 0, text2)},
      {kActions, 18, Record(18, 0, {45})},
      {kActions, 19, Record(19, 0, {})},
      {kActions, 20, Record(20, 0, {})},
      {kActions, 21, Record(21, 0, {45, 45, 45})},
      {kActions, 22, Record(22, 0, {})},
      {kActions, 23, Record(23, 0, {40})},
      {kActions, 24, Record(24, 0, {40})},
      {kActions, 25, Record(25, 0, text2)},
      {kActions, 26, Record(26, 0, {45, 40, 45, 45})},
      {kConditions, 0, Record(0, 0, {})},
      {kConditions, 1, Record(1, kNotTriggered, {})},
      {kConditions, 2, Record(2, kNotTriggered, {})},
      {kConditions, 3, Record(3, 0, {})},
      {kConditions, 4, Record(4, 0, {45})},
      {kConditions, 5, Record(5, kNotTriggered, {45})},
      {kExpressions, 0, Record(0, 1, {})},
      {kExpressions, 1, Record(1, 1, {})},
      {kExpressions, 2, Record(2, 1, prefix)},
      {kExpressions, 3, Record(3, 1, {})},
      {kExpressions, 4, Record(4, 1, {})},
      {kExpressions, 5, Record(5, 1, {})},
      {kExpressions, 6, Record(6, 1, {})},
      {kExpressions, 7, Record(7, 1, {})},
      {kExpressions, 8, Record(8, 0, {})},
      {kExpressions, 9, Record(9, 1, prefix)},
      {kExpressions, 10, Record(10, 1, prefix)},
      {kExpressions, 11, Record(11, 1, {3, 3, 3})},
      {kExpressions, 12, Record(12, 0, prefix)},
      {kExpressions, 13, Record(13, 0, prefix)},
      {kExpressions, 14, Record(14, 0, prefix)},
      {kExpressions, 15, Record(15, 2, prefix)},
      {kExpressions, 16, Record(16, 2, prefix)},
      {kExpressions, 17, Record(17, 0, prefix)},
      {kExpressions, 18, Record(18, 0, prefix)},
      {kExpressions, 19, Record(19, 1, {})},
      {kExpressions, 26, Record(26, 1, prefix)},
      {kExpressions, 27, Record(27, 2, prefix)},
      {kExpressions, 28, Record(28, 0, prefix)},
      {kExpressions, 29, Record(29, 1, {3, 1})},
      {kExpressions, 30, Record(30, 1, prefix)},
      {kExpressions, 31, Record(31, 0, {})},
      {kExpressions, 32, Record(32, 1, {1})},
      {kExpressions, 33, Record(33, 1, {1})},
      {kExpressions, 34, Record(34, 0, {})},
      {kExpressions, 35, Record(35, 1, prefix)},
  };
  DefinitionScene scene;
  ASSERT_EQ(scene.Initialize(), 0);
  const fusion::RunObjectInfos& infos = scene.Plugin().Infos();
  EXPECT_EQ(infos.numActions, 27);
  EXPECT_EQ(infos.numConditions, 6);
  EXPECT_EQ(infos.numExpressions, 36);
  for (const ExpectedRecord& record : expected) {
    EXPECT_EQ(scene.HostRecord(record.exportName, record.number), record.words)
        << record.exportName << " " << record.number;
  }
  EXPECT_EQ(scene.Boxes(), std::vector<Box>{});
}

// One document to load and what must come of it. The records may cover just some of the entries,
// while the boxes must match completely and in order.
struct TableCase {
  std::string name;
  std::string member;  // "Actions", "Conditions" or "Expressions"
  std::string entries;
  std::vector<ExpectedRecord> records;
  // Text first, then caption. Empty means that no box may be shown.
  std::vector<Box> boxes;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// raw bytes.
void PrintTo(const TableCase& c, std::ostream* out) {
  *out << c.name;
}

class CustomDocumentTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(CustomDocumentTables, RecordsAndBoxes) {
  const TableCase& c = GetParam();
  DefinitionScene scene;
  // The document has to be in place before Initialize, which loads it.
  scene.WriteBesideLibrary("Fetchling.EN.json", DocumentWith(c.member, c.entries));
  // Zero is expected even where an entry is unreadable: a bad entry costs its own record and a
  // box, not the whole load.
  ASSERT_EQ(scene.Initialize(), 0);
  for (const ExpectedRecord& record : c.records) {
    EXPECT_EQ(scene.HostRecord(record.exportName, record.number), record.words)
        << record.exportName << " " << record.number;
  }
  EXPECT_EQ(scene.Boxes(), c.boxes);
}

// Used for an action. The expression case below spells out its own message, which leaves the name
// out.
std::string UnknownType(const std::string& name) {
  return "Error reading Parameter type \"" + name + "\"; text did not match anything.";
}

// The text is the same for all three lists; only the caption tells which one was being read.
Box NotAnObject(const std::string& caption) {
  return {"Invalid JSON reference, expected object.", caption};
}

// Sixteen parameters fit and seventeen do not: the failing action or expression keeps its number
// but has no codes, and the expression also loses its return flag, giving 0 where "Text" otherwise
// gives 1. An unknown parameter type is milder: a 0 stands in its place and the codes after it are
// kept, as in {0, 45}. Custom types are 1000 plus the digits, so "CUSTOM12" is 1012 and "Custom"
// without digits is 1000.
std::vector<TableCase> TableCases() {
  return {
      {"SixteenParameters",
       "Actions",
       "[" + EntryWithParams(16, "Integer") + "]",
       {{kActions, 0, Record(0, 0, Words(16, 22))}},
       {}},
      // The next entry keeps its own number after one that fails.
      {"SeventeenParameters",
       "Actions",
       "[" + EntryWithParams(17, "Integer") + ", " + EntryWithParams(1, "Text") + "]",
       {{kActions, 0, Record(0, 0, {})}, {kActions, 1, Record(1, 0, {45})}},
       {{"Too many parameters in action.", "Tavrin - Error reading action"}}},
      {"SeventeenConditionParameters",
       "Conditions",
       "[" + EntryWithParams(17, "Integer") + ", {\"Triggered\": true}]",
       {{kConditions, 1, Record(1, 0, {})}},
       {{"Too many parameters in condition.", "Tavrin - Error reading condition"}}},
      {"SeventeenExpressionParameters",
       "Expressions",
       "[" + EntryWithParams(17, "Integer", "\"Returns\": \"Text\", ") +
           ", {\"Returns\": \"Float\"}]",
       {{kExpressions, 0, Record(0, 0, {})}, {kExpressions, 1, Record(1, 2, {})}},
       {{"Too many parameters in expression.", "Tavrin - Error reading expression"}}},
      {"FloatInAnyCase",
       "Actions",
       R"([{"Parameters": [["float", "a"], ["FLOAT", "b"], ["Float", "c"]]}])",
       {{kActions, 0, Record(0, 0, {22, 22, 22})}},
       {}},
      {"UnknownTypeGivesZero",
       "Actions",
       R"([{"Parameters": [["Floats", "a"], ["Text", "b"]]}])",
       {{kActions, 0, Record(0, 0, {0, 45})}},
       {{UnknownType("Floats"), "Tavrin - Error"}}},
      {"CustomTypes",
       "Actions",
       R"([{"Parameters": [["CUSTOM12", "a"], ["Custom3", "b"], ["Custom", "c"],
                           ["Custom99999999999999999999", "d"]]}])",
       // A number past the integers saturates at the largest, 2^k - 1; 1000 more wraps to 999.
       {{kActions, 0, Record(0, 0, {1012, 1003, 1000, 999})}},
       {}},
      {"SeveralTypeNames",
       "Actions",
       R"([{"Parameters": [["filename", "a"], ["Object", "b"], ["Unsigned Integer", "c"],
                           ["StringComparison", "d"], ["Color", "e"], ["Program", "f"]]}])",
       {{kActions, 0, Record(0, 0, {40, 1, 22, 46, 24, 33})}},
       {}},
      {"ConditionTriggering",
       "Conditions",
       R"([{}, {"Triggered": true}, {"Triggered": false}, {"Triggered": "true"},
           {"Triggered": 1, "Parameters": [["Comparison", "a"]]}])",
       {{kConditions, 0, Record(0, kNotTriggered, {})},
        {kConditions, 1, Record(1, 0, {})},
        {kConditions, 2, Record(2, kNotTriggered, {})},
        {kConditions, 3, Record(3, kNotTriggered, {})},
        {kConditions, 4, Record(4, kNotTriggered, {23})}},
       {}},
      {"ExpressionReturns",
       "Expressions",
       R"([{"Returns": "Float"}, {"Returns": "string"}, {"Returns": "Short"},
           {"Returns": "Unsigned Integer"}, {"Returns": "TEXT"}])",
       {{kExpressions, 0, Record(0, 2, {})},
        {kExpressions, 1, Record(1, 1, {})},
        {kExpressions, 2, Record(2, 0, {})},
        {kExpressions, 3, Record(3, 0, {})},
        {kExpressions, 4, Record(4, 1, {})}},
       {}},
      {"ExpressionWithoutReturns",
       "Expressions",
       R"([{}, {"Returns": "Double"}])",
       {{kExpressions, 0, Record(0, 0, {})}, {kExpressions, 1, Record(1, 0, {})}},
       {{"Error reading expression return; returns '', which is unrecognised.", "Tavrin - Error"},
        {"Error reading expression return; returns 'Double', which is unrecognised.",
         "Tavrin - Error"}}},
      {"ExpressionParameterTypes",
       "Expressions",
       R"([{"Returns": "Text", "Parameters": [["Text", "a"], ["string", "b"], ["Float", "c"],
                                              ["Integer", "d"], ["File", "e"]]}])",
       {{kExpressions, 0, Record(0, 1, {3, 3, 1, 1, 0})}},
       {{"Error reading Parameter type; text did not match anything.", "Tavrin - Error"}}},
      {"ActionNotAnObject",
       "Actions",
       "[5, " + EntryWithParams(1, "File") + "]",
       {{kActions, 0, Record(0, 0, {})}, {kActions, 1, Record(1, 0, {40})}},
       {NotAnObject("Tavrin - Error reading action")}},
      {"ConditionNotAnObject",
       "Conditions",
       R"(["x", {"Triggered": true}])",
       {{kConditions, 0, Record(0, kNotTriggered, {})}, {kConditions, 1, Record(1, 0, {})}},
       {NotAnObject("Tavrin - Error reading condition")}},
      {"ExpressionNotAnObject",
       "Expressions",
       R"([[], {"Returns": "Text"}])",
       {{kExpressions, 0, Record(0, 0, {})}, {kExpressions, 1, Record(1, 1, {})}},
       {NotAnObject("Tavrin - Error reading expression")}},
  };
}

// Each case's name becomes the suffix of its test, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Definition, CustomDocumentTables, ::testing::ValuesIn(TableCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace fetchling_test
