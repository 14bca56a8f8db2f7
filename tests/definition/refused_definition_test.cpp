// Definitions that cannot be handed to the host are refused at Initialize, and leave no record
// behind: a later Initialize with a sound document builds one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definition_scene.hpp"

namespace fetchling_test {
namespace {

// A text property costs 268 bytes of EDITDATA and a check box 5, after the 24 of the header.
std::string Properties(int texts, int checkboxes) {
  std::string list;
  for (int i = 0; i < texts; ++i) list += R"({"Type": "Editbox String"},)";
  for (int i = 0; i < checkboxes; ++i) list += R"({"Type": "Checkbox"},)";
  list.pop_back();
  return "[" + list + "]";
}

// The host holds the size of EDITDATA in 16 bits.
TEST(RefusedDefinition, EditDataLargerThan65535Bytes) {
  const Box refused{
      "The properties need an EDITDATA larger than 65535 bytes, which the host cannot hold; "
      "remove some of them.",
      "Fetchling - Error"};
  const struct {
    int texts;
    int checkboxes;
    std::int32_t result;
  } cases[] = {{242, 131, 0}, {242, 132, -1}, {245, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.texts) + " texts, " + std::to_string(c.checkboxes) + " boxes");
    DefinitionScene scene;
    scene.WriteBesideLibrary("Fetchling.EN.json",
                             DocumentWith("Properties", Properties(c.texts, c.checkboxes)));
    EXPECT_EQ(scene.Initialize(), c.result);
    if (c.result == 0) {
      EXPECT_EQ(scene.FreshInfos().editDataSize, 65535);
      EXPECT_TRUE(scene.Boxes().empty());
      continue;
    }
    EXPECT_EQ(scene.Boxes(), std::vector<Box>{refused});
    EXPECT_EQ(scene.FreshInfos().actions, nullptr) << "no record for the host";
    scene.WriteBesideLibrary("Fetchling.EN.json", IdentifiedDocument("GOOD"));
    EXPECT_EQ(scene.Initialize(), 0);
    EXPECT_EQ(std::string(scene.FreshInfos().identifier, 4), "GOOD");
  }
}

}  // namespace
}  // namespace fetchling_test
