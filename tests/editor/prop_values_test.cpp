// The values the plug-in hands out, Prop_UInt and Prop_WStr, through their virtual
// operations in the host's slot order.
#include <gtest/gtest.h>

#include <array>

#include "editor_scene.hpp"

namespace fetchling_test {
namespace {

using fusion_host::ValuePtr;

// A block with room for `capacity` bytes after its three words.
struct Block {
  // The capacity is only what the block claims; the array behind it has 64 spare bytes whatever is
  // passed, so a small claim can test a refusal. The body may write through header() because bytes
  // is already zeroed by then.
  explicit Block(fusion::HostWord capacity) {
    header()->capacity = capacity;
    header()->value = 0;
    header()->payload = nullptr;
  }
  // Lays the header over the start of the array, which relies on the alignas of bytes.
  fusion::ExportBlock* header() { return reinterpret_cast<fusion::ExportBlock*>(bytes.data()); }
  alignas(fusion::ExportBlock) std::array<std::uint8_t, sizeof(fusion::ExportBlock) + 64> bytes{};
};

// Property 0 is a number and property 1 a text. The constructor calls GetProperties because the
// number is read from the area which that call builds.
class PropValuesTest : public ::testing::Test {
 protected:
  PropValuesTest()
      : scene(DocumentWithMembers(R"("Properties": [
          {"Type": "Editbox Number", "DefaultState": 7},
          {"Type": "Text", "DefaultState": "Hello"}])")) {
    scene.GetProperties();
  }

  EditorScene scene;
};

TEST_F(PropValuesTest, UIntOperations) {
  const ValuePtr value = scene.GetPropValue(Property(0));
  ASSERT_NE(value, nullptr);
  // The first letter sits in the highest byte: 'D' 0x44, 'W' 0x57, 'R' 0x52, 'D' 0x44.
  EXPECT_EQ(value->GetClassCode(), 0x44575244u) << "DWRD";
  const ValuePtr copy(value->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), value.get());
  EXPECT_TRUE(value->Equals(copy.get()));
  EXPECT_TRUE(value->Equals(fusion_host::MakeDwordValue("DWRD", 7).get()));
  EXPECT_FALSE(value->Equals(fusion_host::MakeDwordValue("DWRD", 8).get()));
  EXPECT_FALSE(value->Equals(nullptr));
  // Capacity 0 is enough for a number, since it travels in the value word and needs no payload.
  Block block(0);
  EXPECT_TRUE(value->ExportTo(block.header()));
  EXPECT_EQ(block.header()->value, 7);
  EXPECT_FALSE(value->ExportTo(nullptr));
  // The deleting slot ends a value as Release does.
  value->Clone()->Destroy(1);
}

TEST_F(PropValuesTest, WideTextOperations) {
  const ValuePtr value = scene.GetPropValue(Property(1));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetClassCode(), fusion::ClassCode("STRW"));
  const ValuePtr copy(value->Clone());
  EXPECT_EQ(fusion_host::WideTextOf(copy.get()), u"Hello");
  EXPECT_NE(static_cast<const fusion::WideTextValue*>(copy.get())->text,
            static_cast<const fusion::WideTextValue*>(value.get())->text)
      << "a clone holds its own copy";
  EXPECT_TRUE(value->Equals(copy.get()));
  // Values of different classes are unequal.
  EXPECT_FALSE(value->Equals(scene.GetPropValue(Property(0)).get()));

  // The copy lands right after the block's three words; word 1 takes the value's own pointer.
  Block roomy(12);
  // Capacity 12 is the exact limit: five letters and a terminator at 2 bytes each.
  EXPECT_TRUE(value->ExportTo(roomy.header()));
  EXPECT_EQ(roomy.header()->payload, roomy.bytes.data() + sizeof(fusion::ExportBlock));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(roomy.header()->payload)), u"Hello");
  EXPECT_EQ(roomy.header()->value,
            reinterpret_cast<fusion::HostWord>(
                static_cast<const fusion::WideTextValue*>(value.get())->text));
  Block tight(11);
  EXPECT_FALSE(value->ExportTo(tight.header())) << "\"Hello\" and its terminator need 12 bytes";
  // Still null from the constructor, so a refused export hands out no pointer.
  EXPECT_EQ(tight.header()->payload, nullptr);
  value->Clone()->Destroy(1);
}

TEST_F(PropValuesTest, TextsWithoutTextCompareEqual) {
  const ValuePtr value = scene.GetPropValue(Property(1));
  ValuePtr emptied(value->Clone());
  // The object itself outlives Destroy(0), so emptied can still be compared, cloned and finally
  // released by its ValuePtr.
  emptied->Destroy(0);  // frees the text only
  EXPECT_EQ(fusion_host::WideTextOf(emptied.get()), std::nullopt);
  // One side without text is enough for equality: value still holds "Hello".
  EXPECT_TRUE(value->Equals(emptied.get()));
  const ValuePtr copyOfEmpty(emptied->Clone());
  EXPECT_EQ(fusion_host::WideTextOf(copyOfEmpty.get()), u"") << "a clone of no text is empty";
}

}  // namespace
}  // namespace fetchling_test
