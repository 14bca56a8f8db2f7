// Editor data blocks loaded from saved games, which are untrusted: a `propAreaEnd` that lies
// about the block, an area saved for another list of properties, and check bits past the block.
// Every read and write stays inside the block the host holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor_scene.hpp"
#include "fusion_host/instance.hpp"
#include "support/own_plugin.hpp"

namespace fetchling_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using fusion_host::DwordOf;
using fusion_host::WideTextOf;

// Entry 0 keeps a text, entry 1 a number; entry 2 is a check box. One check byte.
const char* const kProperties = R"("Properties": [
  {"Type": "Editbox String", "DefaultState": "ab"},
  {"Type": "Editbox Number", "DefaultState": 7},
  {"Type": "Checkbox", "DefaultState": true}])";

// The area the defaults give: check bit 2, "ab", 7.
const Bytes kDefaultArea = {0x04, 'a', 'b', 0, 7, 0, 0, 0};

const Box kPremature{
    "Premature function call!\n  GetProperty() called without edPtr->Tavrin_Props being valid.",
    "Fetchling - Tavrin error"};
const Box kDamaged{"Damaged property area in EDITDATA; the properties are reset to their defaults.",
                   "Tavrin - Property Error"};
const Box kMissing{
    "Property value not found in edPtr->Tavrin_Props; it was saved for another list of "
    "properties.",
    "Fetchling - Tavrin error"};

void PutWord(Bytes& block, std::size_t offset, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) block[offset++] = std::uint8_t(word >> shift);
}

// `block` as the host holds it: its size in its first 4 bytes.
Bytes AsLoaded(Bytes block) {
  PutWord(block, 0, static_cast<std::uint32_t>(block.size()));
  return block;
}

// A saved block: the host's header, `propAreaEnd`, then `area`.
Bytes SavedBlock(std::uint32_t propAreaEnd, const Bytes& area) {
  Bytes block(24 + area.size(), fusion_host::kHostHeaderByte);
  PutWord(block, 20, propAreaEnd);
  std::copy(area.begin(), area.end(), block.begin() + 24);
  return AsLoaded(block);
}

class SavedBlockTest : public ::testing::Test {
 protected:
  SavedBlockTest() : scene(DocumentWithMembers(kProperties)) { scene.TakeBoxes(); }

  EditorScene scene;
};

// `propAreaEnd` below the check bytes or past the block (whose real size the host keeps in its
// header): values are neither read nor written, and the sheet writes the defaults again.
TEST_F(SavedBlockTest, AreaEndOutsideTheBlockIsDamaged) {
  const struct {
    const char* what;
    Bytes block;
  } cases[] = {
      {"far past the block", SavedBlock(0x10000, kDefaultArea)},
      {"one past the block", SavedBlock(24 + 9, kDefaultArea)},
      {"below the check bytes", SavedBlock(24, kDefaultArea)},
      {"a text that runs to the lying end", SavedBlock(24 + 64, {0x04, 'a', 'b', 'c'})},
      {"a block without room for propAreaEnd", AsLoaded(Bytes(22, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene.Session().LoadEditData(c.block);
    const int reallocations = scene.Session().CallCount(fusion::EditorCall::ReallocateEditData);
    EXPECT_EQ(scene.GetPropValue(Property(0)), nullptr);
    scene.SetPropValue(Property(0), fusion_host::MakeNarrowTextValue("a longer text"));
    scene.SetPropValue(Property(1), fusion_host::MakeDwordValue("DWRD", 9));
    EXPECT_EQ(scene.TakeBoxes(), (std::vector<Box>{kPremature, kPremature, kPremature}));
    EXPECT_EQ(scene.Session().EditDataBytes(), c.block) << "nothing stored";
    EXPECT_EQ(scene.Session().CallCount(fusion::EditorCall::ReallocateEditData), reallocations);

    EXPECT_EQ(scene.GetProperties(), 1);
    EXPECT_EQ(scene.TakeBoxes(), std::vector<Box>{kDamaged});
    EXPECT_EQ(scene.Session().EditData()->propAreaEnd, 24u + kDefaultArea.size());
    EXPECT_EQ(scene.Area(), kDefaultArea);
    EXPECT_EQ(WideTextOf(scene.GetPropValue(Property(0)).get()), u"ab");
    EXPECT_TRUE(scene.TakeBoxes().empty());
    scene.Session().NewEditData();
  }
}

TEST_F(SavedBlockTest, AValidAreaIsReadAndChangedWithinTheBlock) {
  scene.Session().LoadEditData(SavedBlock(24 + 8, {0x00, 'x', 'y', 0, 5, 0, 0, 0}));
  EXPECT_EQ(WideTextOf(scene.GetPropValue(Property(0)).get()), u"xy");
  EXPECT_EQ(DwordOf(scene.GetPropValue(Property(1)).get()), 5u);
  scene.SetPropValue(Property(0), fusion_host::MakeNarrowTextValue("xyz"));
  EXPECT_EQ(scene.Area(), (Bytes{0x00, 'x', 'y', 'z', 0, 5, 0, 0, 0}));
  EXPECT_EQ(scene.GetProperties(), 1);
  EXPECT_EQ(scene.Session().CallCount(fusion::EditorCall::ReallocateEditData), 1)
      << "the sheet keeps a valid area";
  EXPECT_TRUE(scene.TakeBoxes().empty());
}

// An area saved when the document had only the text property ends before the number.
TEST_F(SavedBlockTest, AnAreaWithoutTheEntrySaysSo) {
  const Bytes saved = SavedBlock(24 + 4, {0x00, 'x', 'y', 0});
  scene.Session().LoadEditData(saved);
  EXPECT_EQ(scene.GetPropValue(Property(1)), nullptr);
  scene.SetPropValue(Property(1), fusion_host::MakeDwordValue("DWRD", 9));
  EXPECT_EQ(scene.TakeBoxes(), (std::vector<Box>{kMissing, kMissing}));
  EXPECT_EQ(scene.Session().EditDataBytes(), saved);
  EXPECT_EQ(WideTextOf(scene.GetPropValue(Property(0)).get()), u"xy");
  EXPECT_TRUE(scene.TakeBoxes().empty());
}

// Check bits are read from the block as it is; one past its end reads 0 and is never written.
TEST(SavedCheckBits, BitsPastTheBlockReadZeroAndAreNotWritten) {
  std::string checkboxes;
  for (int i = 0; i < 17; ++i) checkboxes += R"({"Type": "Checkbox", "DefaultState": false},)";
  checkboxes.pop_back();
  EditorScene scene(DocumentWithMembers("\"Properties\": [" + checkboxes + "]"));
  // Saved with the object's three check boxes: one check byte, bits 0 and 2 set.
  const Bytes saved = SavedBlock(25, {0x05});
  scene.Session().LoadEditData(saved);
  EXPECT_EQ(scene.GetPropCheck(Property(2)), 1);
  EXPECT_EQ(scene.GetPropCheck(Property(8)), 0);
  EXPECT_EQ(scene.GetPropCheck(Property(16)), 0);
  scene.SetPropCheck(Property(8), true);
  scene.SetPropCheck(Property(16), true);
  EXPECT_EQ(scene.Session().EditDataBytes(), saved);
  scene.SetPropCheck(Property(1), true);
  EXPECT_EQ(scene.Session().EditDataBytes().back(), 0x07);
}

// At run time the object reads its three check states from a block that may hold none of them.
TEST(SavedCheckBits, AnObjectFromABlockOfOnlyTheHostHeader) {
  fusion_host::Instance instance(OwnPlugin(), Bytes(20, fusion_host::kHostHeaderByte));
  EXPECT_NE(instance.Record()->runObject, nullptr);
}

}  // namespace
}  // namespace fetchling_test
