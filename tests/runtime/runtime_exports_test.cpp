// The run-time entry points as the host sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "exported_names.hpp"
#include "fusion_host/instance.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling_test::OwnPlugin;

// Checks the built plug-in from outside: entry points are looked up by name in the loaded library,
// called through the host's function types, and their answers compared with fixed values. The
// tests move from the library's general answers, through the description of the object and the
// size of its run record, to one instance's life from creation to a repeated destruction. The last
// test compares the names the system's loader sees with a written list, and that list with the
// header's. The tests share the plug-in that OwnPlugin() gives, while each keeps its own records
// and buffers.
TEST(RuntimeExports, GetInfosAnswersItsFourCodesAndZeroOtherwise) {
  const auto getInfos = OwnPlugin().Export<fusion::GetInfosFn>("GetInfos");
  // The zero rows cover the gaps between the answered codes (1, 3, 4, 5), the first code past the
  // highest (9) and a negative one, so an implementation that indexes a table without a range
  // check would show here. The code is signed for the sake of that last row.
  const struct {
    std::int32_t code;
    std::uint32_t answer;
  } cases[] = {{0, 0x300}, {2, 0x100}, {7, 254}, {8, 1}, {1, 0},
               {3, 0},     {4, 0},     {5, 0},   {9, 0}, {-1, 0}};
  // The code goes into the message because a failure would otherwise show just the two answers,
  // and several rows share the answer 0.
  for (const auto& c : cases) EXPECT_EQ(getInfos(c.code), c.answer) << "code " << c.code;
}

// A change to the number of actions, conditions or expressions has to be repeated here twice: in
// the count and in the index of the null slot that ends the table.
TEST(RuntimeExports, RunObjectInfosDescribeTheObject) {
  fusion::RunObjectInfos infos;
  // The fill is a value other than zero so that untouched bytes can be told from written ones. A
  // field expected to be 0, such as objectFlags, must really have been set to 0, and hostReserved
  // must still hold 0xAB after the call.
  std::memset(&infos, 0xAB, sizeof infos);
  const auto getRunObjectInfos =
      OwnPlugin().Export<fusion::GetRunObjectInfosFn>("GetRunObjectInfos");
  // This is an assertion that ends the test, since after a failed call the table pointers below
  // could still be the 0xAB fill, and reading through them would crash.
  ASSERT_EQ(getRunObjectInfos(&OwnPlugin().Editor(), &infos), 1);
  EXPECT_EQ(infos.numConditions, 6);
  EXPECT_EQ(infos.numActions, 27);
  EXPECT_EQ(infos.numExpressions, 36);
  EXPECT_EQ(infos.editDataSize, 54);
  // The length is given because the identifier is compared as exactly four characters, with no
  // terminating null expected after them.
  EXPECT_EQ(std::string(infos.identifier, 4), "FTCH");
  EXPECT_EQ(infos.version, 8);
  EXPECT_EQ(infos.windowProcPriority, 100);
  EXPECT_EQ(infos.objectFlags, 0u);
  EXPECT_EQ(infos.editorPreferences, 0);
  EXPECT_EQ(infos.hostReserved, 0xAB) << "byte 25 is the host's";
  // Each table has one entry per number and ends with a null slot.
  EXPECT_NE(infos.actions[26], nullptr);
  // Entries are numbered from 0, so 27 actions take slots 0 to 26 and the null is in slot 27, the
  // same index as the count.
  EXPECT_EQ(infos.actions[27], nullptr);
  EXPECT_EQ(infos.conditions[6], nullptr);
  EXPECT_EQ(infos.expressions[36], nullptr);
}

TEST(RuntimeExports, RunRecordSizeIsTheHostHeaderAndOnePointer) {
  const auto dataSize = OwnPlugin().Export<fusion::GetRunObjectDataSizeFn>("GetRunObjectDataSize");
  // Both arguments are null, so the size has to be answered without reading either of them; it is
  // the same for every object.
  EXPECT_EQ(dataSize(nullptr, nullptr), sizeof(fusion::RunRecord));
  // Proves that the pointer is the record's last member with no padding behind it. A field added
  // after runObject would make sizeof larger than this sum.
  EXPECT_EQ(offsetof(fusion::RunRecord, runObject) + sizeof(void*), sizeof(fusion::RunRecord));
}

TEST(RuntimeExports, InstanceLifecycleExportsAreHarmless) {
  fusion_host::Plugin& plugin = OwnPlugin();
  // Constructing the instance is enough to have the run object created, as the check on its record
  // just below requires.
  fusion_host::Instance instance(plugin);
  fusion::RunRecord* record = instance.Record();
  EXPECT_NE(record->runObject, nullptr);
  EXPECT_EQ(plugin.Export<fusion::SaveRunObjectFn>("SaveRunObject")(record, 0), 1);
  EXPECT_EQ(plugin.Export<fusion::LoadRunObjectFn>("LoadRunObject")(record, 0), 1);
  EXPECT_EQ(plugin.Export<fusion::DisplayRunObjectFn>("DisplayRunObject")(record), 0);
  EXPECT_EQ(plugin.Export<fusion::PauseRunObjectFn>("PauseRunObject")(record), 0);
  EXPECT_EQ(plugin.Export<fusion::ContinueRunObjectFn>("ContinueRunObject")(record), 0);
  // The tree is a list closed by an end mark, so an end mark in the first place means that the
  // object offers the debugger no items.
  const std::uint16_t* tree = plugin.Export<fusion::GetDebugTreeFn>("GetDebugTree")(record);
  EXPECT_EQ(tree[0], fusion::kDebugTreeEnd);

  instance.Destroy();
  // The record is read after the destruction, so its storage must outlast the run object. The
  // cleared pointer is how a later call can tell that the object is gone.
  EXPECT_EQ(record->runObject, nullptr);
  // A second destruction of the same record finds nothing to do.
  EXPECT_EQ(plugin.Export<fusion::DestroyRunObjectFn>("DestroyRunObject")(record, 0), 0);
}

// The library shows the host its entry points and nothing of its own.
TEST(RuntimeExports, LibraryExportsOnlyTheEntryPoints) {
  // Sets make the comparison independent of the order in which the loader lists the names.
  const std::set<std::string> names = fetchling_test::ExportedNames();
  const std::set<std::string> expected = {"GetInfos",
                                          "Initialize",
                                          "Free",
                                          "GetRunObjectInfos",
                                          "GetRunObjectDataSize",
                                          "CreateRunObject",
                                          "DestroyRunObject",
                                          "HandleRunObject",
                                          "DisplayRunObject",
                                          "PauseRunObject",
                                          "ContinueRunObject",
                                          "SaveRunObject",
                                          "LoadRunObject",
                                          "StartApp",
                                          "EndApp",
                                          "StartFrame",
                                          "EndFrame",
                                          "GetDebugTree",
                                          "GetDebugItem",
                                          "EditDebugItem",
                                          "GetActionInfos",
                                          "GetConditionInfos",
                                          "GetExpressionInfos",
                                          "GetActionMenu",
                                          "GetConditionMenu",
                                          "GetExpressionMenu",
                                          "GetActionCodeFromMenu",
                                          "GetConditionCodeFromMenu",
                                          "GetExpressionCodeFromMenu",
                                          "GetActionString",
                                          "GetConditionString",
                                          "GetExpressionString",
                                          "GetActionTitle",
                                          "GetConditionTitle",
                                          "GetExpressionParam",
                                          "GetExpressionTitle",
                                          "GetProperties",
                                          "ReleaseProperties",
                                          "GetPropValue",
                                          "SetPropValue",
                                          "GetPropCheck",
                                          "SetPropCheck",
                                          "IsPropEnabled",
                                          "GetPropCreateParam",
                                          "ReleasePropCreateParam",
                                          "EditProp",
                                          "CreateObject",
                                          "LoadObject",
                                          "EditObject",
                                          "EditorDisplay",
                                          "GetObjectRect",
                                          "MakeIconEx",
                                          "GetObjInfos",
                                          "GetHelpFileName",
                                          "GetDependencies",
                                          "PrepareFlexBuild",
                                          "GetFilters",
                                          "UsesFile",
                                          "UpdateEditStructure",
                                          "IsTransparent",
                                          "GetTextCaps",
                                          "GetTextClr",
                                          "GetTextAlignment",
                                          "GetTextFont",
                                          "SetTextFont",
                                          "CreateFromFile",
                                          "DuplicateObject",
                                          "PutObject",
                                          "RemoveObject",
                                          "PrepareToWriteObject",
                                          "UnloadObject",
                                          "UpdateFileNames",
                                          "SetTextClr",
                                          "SetTextAlignment",
                                          "InitParameter",
                                          "EditParameter",
                                          "GetParameterString"};
  // Equality works in both directions: a missing entry point fails, and so does an extra symbol
  // that slipped out of the library.
  EXPECT_EQ(names, expected);
  // The header declares each of them with its host type, and nothing more.
#define FETCHLING_ENTRY_POINT_NAME(name, type) #name,
  // The header's list applies the macro to each pair of name and type. The macro drops the type
  // and turns the name into a string with a comma, so GetInfos becomes "GetInfos", and the whole
  // list becomes the set's initializer.
  const std::set<std::string> declared = {FUSION_ENTRY_POINTS(FETCHLING_ENTRY_POINT_NAME)};
#undef FETCHLING_ENTRY_POINT_NAME
  // With the comparison above, this ties header and library together through the written list: a
  // new entry point must be added to the header, the library and the list.
  EXPECT_EQ(declared, expected);
}

}  // namespace
