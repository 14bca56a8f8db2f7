// Memory running out while the definition is loaded: whichever allocation fails, Initialize shows
// a box and answers -1, and no reader is left with a record that was taken back.
#include "allocation_failure.hpp"

#include <gtest/gtest.h>

#include <string>

#include "definition_scene.hpp"

namespace fetchling_test {
namespace {

// Every part of the record: tables, properties with creation parameters, menus with a submenu.
constexpr const char* kDocument = R"({"Identifier": "MEMO", "L": {"About": {"Name": "Test"},
  "Actions": [{"Parameters": [["Text", "a"], ["Float", "b"]]}],
  "Conditions": [{"Triggered": true}],
  "Expressions": [{"Returns": "Text", "Parameters": [["String", "c"]]}],
  "Properties": [{"Type": "Editbox String", "MaxLength": 9},
                 {"Type": "Combo Box", "Items": ["A", "B"]},
                 {"Type": "Editbox Number", "Minimum": 1, "Maximum": 2}],
  "ActionMenu": [["Sub", [0, "Act"], "Separator"]],
  "ConditionMenu": [[0, "Cond"]],
  "ExpressionMenu": [[0, "Expr"]]}})";

TEST(InitializeWithoutMemory, EveryFailedAllocationLeavesNoRecord) {
  DefinitionScene scene;
  scene.WriteBesideLibrary("Fetchling.EN.json", kDocument);
  AllocationFailure allocations;
  if (!allocations.Unavailable().empty()) GTEST_SKIP() << allocations.Unavailable();
  fusion_host::Plugin& plugin = scene.Plugin();
  int refused = 0;
  for (long n = 1; n < 100000; ++n) {
    const std::size_t boxes = scene.Boxes().size();
    allocations.FailAt(n);
    const std::int32_t result = plugin.Initialize();
    const bool failed = allocations.Stop();
    if (result == 0) break;  // loading got past its allocations, or took the failure in its stride
    SCOPED_TRACE("allocation " + std::to_string(n));
    ASSERT_TRUE(failed);
    ++refused;
    EXPECT_GT(scene.Boxes().size(), boxes) << "a refusal is explained";
    EXPECT_EQ(scene.FreshInfos().actions, nullptr) << "no record is left for the host";
  }
  EXPECT_GT(refused, 10);
  const fusion::RunObjectInfos infos = scene.FreshInfos();
  EXPECT_EQ(std::string(infos.identifier, 4), "MEMO");
  EXPECT_EQ(infos.numActions, 1);
  EXPECT_EQ(scene.HostRecord("GetActionInfos", 0),
            (std::vector<std::uint16_t>{0, 0, 2, 45, 22, 0, 0}));
}

}  // namespace
}  // namespace fetchling_test
