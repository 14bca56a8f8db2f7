// The property records, the area built with the defaults,
// values and check states read and written, and the editor data block resized by the host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor_scene.hpp"
#include "fusion_host/instance.hpp"

namespace fetchling_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using fusion_host::DwordOf;
using fusion_host::WideTextOf;

// One property of each kind. Entries 8 and 9 get no record, so entry 10 is record 8.
const char* const kProperties = R"("Properties": [
  {"Type": "Text", "Title": "Heading", "Info": "A text", "DefaultState": "Shown text"},
  {"Type": "Checkbox", "Title": "Tick", "DefaultState": true},
  {"Type": "Editbox String", "Title": "Secret", "Password": true, "Case": "lower",
   "MaxLength": 12, "DefaultState": "aB"},
  {"Type": "Editbox Number", "Title": "Count", "Minimum": -5, "Maximum": 50, "DefaultState": 7,
   "ChkDefault": true},
  {"Type": "Combo Box", "Title": "Choice", "Items": ["One", "Two", "Three"],
   "DefaultState": "three", "ChkDefault": true},
  {"Type": "Color", "Title": "Tint", "DefaultState": 16711935},
  {"Type": "FolderEnd"},
  {"Type": "Custom3", "Title": "Own"},
  {"Type": "!List button", "Title": "Not allowed"},
  {"Type": "Fancy slider", "Title": "Unknown"},
  {"Type": "Editbox Number", "Title": "Later", "Bold": true, "DefaultState": 42}])";

// Drawn by records whose type has no value to read or write. Boxes are compared whole, text first
// and then title, so both strings must match exactly.
const Box kNotUnderstood{"Don't understand JSON property type, can't return Prop.",
                         "Tavrin Fatal Erroz"};

// Turns null into a visible marker, since a std::string must not be built from null. A null title
// also stays distinct from an empty one this way.
std::string Text(const char* text) {
  return text == nullptr ? "<null>" : text;
}

// Constructing the scene loads the document, which already raises three boxes for entries 7, 8 and
// 9. Tests that compare later boxes therefore call TakeBoxes first to empty the queue.
class PropertySheetTest : public ::testing::Test {
 protected:
  PropertySheetTest() : scene(DocumentWithMembers(kProperties)) {}

  // The area as GetProperties first builds it.
  Bytes BuiltArea() {
    scene.GetProperties();
    return scene.Area();
  }

  EditorScene scene;
};

// Identifiers count records, not entries: "Later" is entry 10 but gets 0x80008. The FolderEnd
// record carries 0x7FFFF instead, yet still takes up position 6, so the custom record after it is
// 0x80007.
TEST_F(PropertySheetTest, RecordsOfEveryKindAndTheBoxesOfEntriesWithout) {
  // Taken before GetProperties is called, which shows that loading the document raises these
  // boxes.
  EXPECT_EQ(scene.TakeBoxes(),
            (std::vector<Box>{
                {"Detected as custom.", "Kobl note"},
                {"You have specified an invalid Parameter type: [!List button].\r\nPlease ensure "
                 "you are permitted to use this.",
                 "Tavrin - JSON Property parser"},
                {"The Parameter type specified was unrecognised: [Fancy slider].Check your "
                 "spelling of the \"Type\" Parameter.",
                 "Tavrin error"}}));
  scene.GetProperties();
  const fusion::PropertyRecord* records = scene.Session().InsertedProperties();
  ASSERT_NE(records, nullptr);
  // Eleven entries give nine records; the tenth row is the all-zero record that ends the array.
  // The options are bit sets: "Later" has the 0x4 of "Count" plus 0x2 for Bold.
  const struct {
    std::uint32_t identifier;
    std::string title;
    std::string info;
    std::uint32_t type;
    std::uint32_t options;
  } expected[] = {
      {0x80000, "Heading", "A text", 1, 0},
      {0x80001, "Tick", "", 10, 0x1},
      {0x80002, "Secret", "", 5, 0x4 | 0x10000 | 0x20000},
      {0x80003, "Count", "", 6, 0x4},
      {0x80004, "Choice", "", 7, 0x4},
      {0x80005, "Tint", "", 9, 0x1},
      {0x7FFFF, "<null>", "<null>", 3, 0},
      {0x80007, "<null>", "<null>", 27 + 7, 0},
      {0x80008, "Later", "", 6, 0x4 | 0x2},
      {0, "<null>", "<null>", 0, 0},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(records[i].identifier, expected[i].identifier);
    EXPECT_EQ(Text(records[i].title), expected[i].title);
    EXPECT_EQ(Text(records[i].info), expected[i].info);
    EXPECT_EQ(records[i].type, expected[i].type);
    EXPECT_EQ(records[i].options, expected[i].options);
  }
  // Creation parameters: the maximum length, the number range, the combo box items.
  EXPECT_EQ(records[2].createParam, 12);
  // For a number the parameter word holds a pointer to two 32-bit integers, minimum first, whereas
  // for an editbox string it is the length itself.
  const auto* range = reinterpret_cast<const std::int32_t*>(records[3].createParam);
  EXPECT_EQ(range[0], -5);
  EXPECT_EQ(range[1], 50);
  // The item list has a null slot in front and another behind, so item n, counted from 0, is at n
  // + 1: "Three", item 2, is at items[3].
  const auto* items = reinterpret_cast<const char* const*>(records[4].createParam);
  EXPECT_EQ(items[0], nullptr);
  EXPECT_EQ(Text(items[1]) + Text(items[2]) + Text(items[3]), "OneTwoThree");
  EXPECT_EQ(items[4], nullptr);
  for (int i : {0, 1, 5, 6, 7}) EXPECT_EQ(records[i].createParam, 0) << "record " << i;
}

TEST_F(PropertySheetTest, GetPropertiesInsertsTheRecordsAndBuildsTheAreaOnce) {
  // This pointer is read before GetProperties runs, because the reallocation there may replace the
  // block. Later checks ask the session for the pointer again.
  fusion::EditData* before = scene.Session().EditData();
  // An end of 0 marks a block whose area has not been built yet.
  EXPECT_EQ(before->propAreaEnd, 0u);
  EXPECT_EQ(scene.GetProperties(), 1);
  EXPECT_EQ(scene.GetProperties(), 1);
  const std::vector<fusion_host::EditorCallRecord> calls = scene.Session().Calls();
  std::vector<std::int32_t> codes;
  for (const auto& call : calls) codes.push_back(call.code);
  // The first call inserts the records (1), reallocates the block (5) and reports it (18). The
  // second finds the area built and only inserts again.
  EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 5, 18, 1})) << "the area is built once";
  // The area starts at byte 24. Its 21 bytes are 2 check bytes for eleven entries, 3 for "ab" with
  // its terminator, and 4 each for Count, Choice, Tint and Later.
  EXPECT_EQ(calls[1].first, 24 + 21) << "the new size of the block";
  EXPECT_EQ(calls[2].editData, scene.Session().EditData()) << "18 names the resized block";
  EXPECT_EQ(scene.Session().EditData()->propAreaEnd, 45u);
  EXPECT_EQ(scene.Session().EditDataSize(), 45u);
  EXPECT_EQ(scene.TakeBoxes().size(), 3u) << "only the three boxes of loading";
}

TEST_F(PropertySheetTest, DefaultsOfEveryKind) {
  // The area starts with one check bit for each entry, lowest bit first, including entries that
  // have no record. The values follow in entry order without padding; Text, FolderEnd and Custom3
  // take no bytes there. Bits 1, 3 and 4 give 0x02 + 0x08 + 0x10 = 0x1A.
  const Bytes expected = {
      0x1A, 0x00,              // check bits: 1 (ticked), 3 and 4 (ChkDefault); never bit 2
      'a',  'b',  0,           // "aB" in lower case
      7,    0,    0,    0,     // Count
      2,    0,    0,    0,     // "three" is item 2
      0xFF, 0x00, 0xFF, 0x00,  // Tint keeps its 4 bytes, as the walk steps over them
      42,   0,    0,    0};    // Later
  EXPECT_EQ(BuiltArea(), expected);
  const std::vector<std::uint8_t> block = scene.Session().EditDataBytes();
  // Bytes 0 to 3 hold the size, 4 to 19 the rest of the host's header and 20 to 23 propAreaEnd.
  // Building the area may change only the size and propAreaEnd in front of it.
  EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 20), Bytes(16, fusion_host::kHostHeaderByte))
      << "the host's header is left alone";
  EXPECT_EQ(fusion::EditDataBlockSize(scene.Session().EditData()), 45u)
      << "and its first word is the block's size";
}

TEST_F(PropertySheetTest, ValuesReadThroughTheRecords) {
  BuiltArea();
  // Empties the boxes of loading, so that the empty check further down speaks for the reads alone.
  scene.TakeBoxes();
  // This text comes from the document, as the area keeps no bytes for a Text entry.
  EXPECT_EQ(WideTextOf(scene.GetPropValue(Property(0)).get()), u"Shown text");
  EXPECT_EQ(scene.GetPropValue(Property(1)), nullptr) << "a check box has no value";
  EXPECT_EQ(WideTextOf(scene.GetPropValue(Property(2)).get()), u"ab");
  EXPECT_EQ(DwordOf(scene.GetPropValue(Property(3)).get()), 7u);
  EXPECT_EQ(DwordOf(scene.GetPropValue(Property(4)).get()), 2u);
  EXPECT_EQ(DwordOf(scene.GetPropValue(Property(8)).get()), 42u)
      << "record 8 is entry 10, behind two entries without records";
  EXPECT_TRUE(scene.TakeBoxes().empty());
  // Tint has 4 bytes in the area, but like the FolderEnd and custom records it has no readable
  // value. Each read draws one box, unlike the check box above, which gives null silently.
  for (std::uint32_t position : {5u, 6u, 7u}) {
    EXPECT_EQ(scene.GetPropValue(Property(position)), nullptr);
    EXPECT_EQ(scene.TakeBoxes(), std::vector<Box>{kNotUnderstood}) << "record " << position;
  }
}

TEST_F(PropertySheetTest, NumbersOutsideTheRecordsAreRefusedByTheGuard) {
  BuiltArea();
  scene.TakeBoxes();
  const Bytes area = scene.Area();
  // Below 0x80000 the subtraction wraps; 0x80009 is past the nine records.
  for (std::uint32_t number : {0x7FFFFu, 0u, Property(9), Property(11), 0xFFFFFFFFu}) {
    // 0x7FFFF minus 0x80000 wraps to 0xFFFFFFFF, so one unsigned comparison with the record count
    // refuses numbers on either side. 0x7FFFF is also the identifier of the FolderEnd record,
    // which therefore cannot be reached by it. Refusal is silent for all four operations.
    EXPECT_EQ(scene.GetPropValue(number), nullptr) << number;
    EXPECT_EQ(scene.GetPropCheck(number), 0) << number;
    scene.SetPropCheck(number, true);
    scene.SetPropValue(number, fusion_host::MakeDwordValue("DWRD", 9));
  }
  EXPECT_EQ(scene.Area(), area);
  EXPECT_TRUE(scene.TakeBoxes().empty());
}

TEST_F(PropertySheetTest, TextGrowingGrowsTheBlockAndKeepsLaterValues) {
  BuiltArea();
  const std::size_t size = scene.Session().EditDataSize();
  const std::uint32_t end = scene.Session().EditData()->propAreaEnd;
  scene.SetPropValue(Property(2), fusion_host::MakeNarrowTextValue("abcd"));
  // "ab" takes 3 bytes with its terminator and "abcd" takes 5, so the block and the area end both
  // grow by 2.
  EXPECT_EQ(scene.Session().EditDataSize(), size + 2);
  EXPECT_EQ(scene.Session().EditData()->propAreaEnd, end + 2);
  EXPECT_EQ(WideTextOf(scene.GetPropValue(Property(2)).get()), u"abcd");
  // These values lie behind the text and have to move with its end; reading them back shows that
  // the walk still finds them.
  EXPECT_EQ(DwordOf(scene.GetPropValue(Property(3)).get()), 7u);
  EXPECT_EQ(DwordOf(scene.GetPropValue(Property(4)).get()), 2u);
  EXPECT_EQ(DwordOf(scene.GetPropValue(Property(8)).get()), 42u);
  // Shrinking gives the bytes back; a text of the same length is written in place.
  scene.SetPropValue(Property(2), fusion_host::MakeNarrowTextValue("z"));
  // "z" needs 2 bytes where "ab" needed 3, which puts the end one below where it began.
  EXPECT_EQ(scene.Session().EditData()->propAreaEnd, end - 1);
  scene.SetPropValue(Property(2), fusion_host::MakeNarrowTextValue("y"));
  // Building, growing and shrinking make three reallocations; replacing "z" with "y" adds none.
  EXPECT_EQ(scene.Session().CallCount(fusion::EditorCall::ReallocateEditData), 3);
  EXPECT_EQ(WideTextOf(scene.GetPropValue(Property(2)).get()), u"y");
  EXPECT_EQ(DwordOf(scene.GetPropValue(Property(8)).get()), 42u);
}

TEST_F(PropertySheetTest, EveryHostClassCodeIntoANumber) {
  BuiltArea();
  scene.TakeBoxes();
  float oneAndHalf = 1.5f;
  std::uint32_t floatBits;
  // Copies the bit pattern without converting it, because a float is stored in the number as its
  // raw bits: 1.5 becomes 0x3FC00000, not 1.
  std::memcpy(&floatBits, &oneAndHalf, sizeof floatBits);
  // A number keeps the first 4 bytes of what the value holds, with no conversion. So 0x100000011
  // leaves its low half 0x11, the low half of the double 2.0 is 0, the text "7" gives its
  // character code 0x37, and the bytes 05 01 00 00 read as 0x105.
  const struct {
    const char* what;
    fusion_host::ValuePtr value;
    std::uint32_t stored;
  } cases[] = {
      {"INT ", fusion_host::MakeDwordValue("INT ", 5), 5},
      {"DWRD", fusion_host::MakeDwordValue("DWRD", 6), 6},
      {"FLOT", fusion_host::MakeDwordValue("FLOT", floatBits), floatBits},
      {"SIZE", fusion_host::MakeSizeValue(9, 10), 9},
      {"INT2", fusion_host::MakeInt64Value(0x100000011LL), 0x11},
      {"DBLE", fusion_host::MakeDoubleValue(2.0), 0},
      {"STRA", fusion_host::MakeNarrowTextValue("7"), 0x37},
      {"DATA", fusion_host::MakeDataValue(std::string("\x05\x01\x00\x00", 4)), 0x105},
  };
  for (const auto& c : cases) {
    scene.SetPropValue(Property(3), c.value);
    EXPECT_EQ(DwordOf(scene.GetPropValue(Property(3)).get()), c.stored) << c.what;
    // Guards against a store wider than 4 bytes, for example of an 8-byte value, running on into
    // the values behind Count.
    EXPECT_EQ(DwordOf(scene.GetPropValue(Property(8)).get()), 42u) << c.what;
  }
  EXPECT_TRUE(scene.TakeBoxes().empty());
  const Bytes area = scene.Area();
  // STRW draws the first box below and the unknown code XYZW the second. Neither is stored, as the
  // unchanged area shows.
  scene.SetPropValue(Property(3), fusion_host::MakeValueOfClass("STRW"));
  scene.SetPropValue(Property(3), fusion_host::MakeValueOfClass("XYZW"));
  EXPECT_EQ(
      scene.TakeBoxes(),
      (std::vector<Box>{
          {"Unrecognised Class ID returned from Prop in SetValueProp!", "Tavrin - Error"},
          {"Assuming class ID is custom - but no custom code yet written.", "Tavrin - Error"}}));
  EXPECT_EQ(scene.Area(), area);
}

TEST_F(PropertySheetTest, DataIntoAnEditboxStringIsText) {
  BuiltArea();
  // The explicit length 8 keeps the zero and "junk" in the string; without it the literal would
  // end at the zero. Only the text up to that zero is stored.
  scene.SetPropValue(Property(2), fusion_host::MakeDataValue(std::string("hey\0junk", 8)));
  EXPECT_EQ(WideTextOf(scene.GetPropValue(Property(2)).get()), u"hey");
  EXPECT_EQ(DwordOf(scene.GetPropValue(Property(3)).get()), 7u);
}

TEST_F(PropertySheetTest, ValuesThatAreNotStored) {
  BuiltArea();
  scene.TakeBoxes();
  const Bytes area = scene.Area();
  scene.SetPropValue(Property(1), fusion_host::MakeDwordValue("DWRD", 1));
  EXPECT_TRUE(scene.TakeBoxes().empty()) << "a check box keeps its state in its bit";
  // Record 0 can be read as text but not written, since its text belongs to the document.
  for (std::uint32_t position : {0u, 5u, 7u}) {
    scene.SetPropValue(Property(position), fusion_host::MakeDwordValue("DWRD", 1));
    EXPECT_EQ(scene.TakeBoxes(), std::vector<Box>{kNotUnderstood}) << "record " << position;
  }
  EXPECT_EQ(scene.Area(), area);
}

TEST_F(PropertySheetTest, CheckStatesAreTheBitsOfTheEntries) {
  BuiltArea();
  EXPECT_EQ(scene.GetPropCheck(Property(1)), 1);
  EXPECT_EQ(scene.GetPropCheck(Property(2)), 0);
  EXPECT_EQ(scene.GetPropCheck(Property(3)), 1);
  // The bit goes by entry, not by record: entry 10 is byte 10 / 8 = 1, bit 10 % 8 = 2, hence 0x04.
  // Using the record number 8 would give 0x01.
  scene.SetPropCheck(Property(8), true);  // entry 10: bit 2 of the second byte
  scene.SetPropCheck(Property(1), false);
  // 0x1A without bit 1 is 0x18; the ChkDefault bits 3 and 4 stay set.
  EXPECT_EQ(scene.Area()[0], 0x18);
  EXPECT_EQ(scene.Area()[1], 0x04);
  EXPECT_EQ(scene.GetPropCheck(Property(8)), 1);
}

TEST_F(PropertySheetTest, RefusedReallocationsLeaveTheBlockAlone) {
  scene.TakeBoxes();
  scene.Session().RefuseReallocation(true);
  scene.GetProperties();
  EXPECT_EQ(scene.TakeBoxes(), (std::vector<Box>{{"Could not reallocate EDITDATA.\n\n*cough* "
                                                  "MMF2's fault.",
                                                  "Tavrin - setup warning"}}));
  // The end must stay 0 after a failure, since that is what makes the next call build the area.
  EXPECT_EQ(scene.Session().EditData()->propAreaEnd, 0u);
  scene.Session().RefuseReallocation(false);
  scene.GetProperties();
  EXPECT_EQ(scene.Session().EditData()->propAreaEnd, 45u) << "the next call tries again";

  const Bytes area = scene.Area();
  scene.Session().RefuseReallocation(true);
  // The new text has to differ in length from "ab", because a text of the same length is written
  // in place and would never meet the refusal.
  scene.SetPropValue(Property(2), fusion_host::MakeNarrowTextValue("abcd"));
  EXPECT_EQ(scene.TakeBoxes(),
            (std::vector<Box>{{"NULL returned from EDITDATA reallocation. Property changed "
                               "cancelled.",
                               "Tavrin - Propery Error"}}));
  EXPECT_EQ(scene.Area(), area);
  EXPECT_EQ(scene.Session().EditDataSize(), 45u);
}

TEST_F(PropertySheetTest, ValuesBeforeTheAreaIsBuilt) {
  scene.TakeBoxes();
  const Box premature{
      "Premature function call!\n  GetProperty() called without edPtr->Tavrin_Props being valid.",
      "Fetchling - Tavrin error"};
  EXPECT_EQ(scene.GetPropValue(Property(3)), nullptr);
  scene.SetPropValue(Property(3), fusion_host::MakeDwordValue("DWRD", 1));
  EXPECT_EQ(scene.TakeBoxes(), (std::vector<Box>{premature, premature}));
  // Check states do not depend on propAreaEnd, so they work here without a box while values are
  // refused.
  EXPECT_EQ(scene.GetPropCheck(Property(1)), 0) << "check states read the block as it is";
  scene.SetPropCheck(Property(1), true);
  // Byte 24 is the first check byte and is there before the area is built. Ticking entry 1 sets 1
  // << 1 = 0x02 in it.
  EXPECT_EQ(scene.Session().EditDataBytes()[24], 0x02);
}

TEST(PropertyDefaults, SetupWarnings) {
  // Entries 0 to 5 each have a missing or unusable default; entry 6 is valid and shows that upper
  // case is applied to the stored text.
  EditorScene scene(DocumentWithMembers(R"("Properties": [
      {"Type": "Editbox String"},
      {"Type": "Editbox Number", "DefaultState": "x"},
      {"Type": "Combo Box", "Items": ["A"]},
      {"Type": "Combo Box", "Items": ["A"], "DefaultState": "Zero"},
      {"Type": "Checkbox", "DefaultState": 1},
      {"Type": "Combo Box", "DefaultState": "A"},
      {"Type": "Editbox String", "Case": "UPPER", "DefaultState": "MiXed", "ChkDefault": true}])"));
  // A combo box without items is reported on loading, before any defaults are built.
  EXPECT_EQ(scene.TakeBoxes(), (std::vector<Box>{{"Warning: no items detected in combobox "
                                                  "property.",
                                                  "Tavrin error"}}));
  scene.GetProperties();
  // One box for each of entries 0 to 5, in entry order. The last one comes from the combo box
  // without items, where no default can be found.
  EXPECT_EQ(scene.TakeBoxes(),
            (std::vector<Box>{
                {"Invalid or no default string value specified.", "Tavrin - setup warning"},
                {"Invalid or no default integer value specified.", "Tavrin setup warning"},
                {"Invalid or no default string specified.", "Tavrin - setup warning"},
                {"Specified a default string in a combobox property that does not exist in items "
                 "list.",
                 "Tavrin - setup warning"},
                {"Invalid or no default checkbox value specified.", "Tavrin setup warning"},
                {"Specified a default string in a combobox property that does not exist in items "
                 "list.",
                 "Tavrin - setup warning"}}));
  // An unusable default is stored as an empty text or as 0 rather than left out, so the later
  // values keep their places. 0x40 is bit 6, the ChkDefault of the last entry; the four words
  // belong to the number and the three combo boxes.
  EXPECT_EQ(scene.Area(),
            (Bytes{0x40, 0,  // the check byte, then the empty text
                   0,    0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // four indexes
                   'M',  'I', 'X', 'E', 'D', 0}));
}

// The object's own sheet: ticking "Errors when no matching queries" sets bit 1 of byte 24, which
// is what the run time reads.
TEST(OwnPropertySheet, TickingTheSecondCheckBox) {
  EditorScene scene;
  scene.GetProperties();
  // The object's own sheet needs just one check byte behind the 24 bytes in front, and no values.
  EXPECT_EQ(scene.Session().EditData()->propAreaEnd, 25u);
  EXPECT_EQ(scene.Area(), Bytes{0x00});
  scene.SetPropCheck(Property(1), true);
  EXPECT_EQ(scene.Area(), Bytes{0x02});
  EXPECT_EQ(scene.GetPropCheck(Property(1)), 1);
  EXPECT_EQ(scene.GetPropCheck(Property(0)), 0);
  EXPECT_EQ(scene.GetPropValue(Property(1)), nullptr);
  EXPECT_TRUE(scene.TakeBoxes().empty());
  // The run time builds its object from the same block.
  fusion_host::Instance instance(scene.Plugin(), scene.Session().EditDataBytes());
  EXPECT_NE(instance.Record()->runObject, nullptr);
}

TEST(OwnPropertySheet, FixedAnswers) {
  EditorScene scene;
  // Stays usable through the whole test, as none of these calls reallocates the block.
  fusion::EditData* edPtr = scene.Session().EditData();
  EXPECT_EQ(
      scene.Export<fusion::IsPropEnabledFn>("IsPropEnabled")(scene.Host(), edPtr, Property(0)), 1);
  EXPECT_EQ(scene.Export<fusion::GetPropCreateParamFn>("GetPropCreateParam")(scene.Host(), edPtr,
                                                                             Property(0)),
            0);
  EXPECT_EQ(scene.Export<fusion::EditPropFn>("EditProp")(scene.Host(), edPtr, Property(0)), 0);
  scene.Export<fusion::ReleasePropCreateParamFn>("ReleasePropCreateParam")(scene.Host(), edPtr,
                                                                           Property(0), 0);
  scene.Export<fusion::ReleasePropertiesFn>("ReleaseProperties")(scene.Host(), edPtr, 0);
  // None of the five functions calls back into the editor, and the release functions accept being
  // called without an earlier GetProperties.
  EXPECT_TRUE(scene.Session().Calls().empty());
}

}  // namespace
}  // namespace fetchling_test
