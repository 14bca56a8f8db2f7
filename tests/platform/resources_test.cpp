// The resources the library carries, and the marks by which the host knows it for a plug-in.
#include "platform/resources.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "library_resources.hpp"

namespace {

using fetchling::platform::FindLibraryResource;

std::string SourceFile(const std::string& name) {
  // Binary mode keeps Windows from turning CR LF into LF, which would make a file differ from its
  // resource. A file that cannot be opened reads as an empty string.
  std::ifstream file(std::string(FETCHLING_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Bytes(const fetchling::platform::ByteView& view) {
  return std::string(reinterpret_cast<const char*>(view.data), view.size);
}

TEST(Resources, CarriesTheDefinitionIconAndPlugInMarks) {
  // On Windows this names the module that the lookups below read from, so it has to come before
  // the first of them.
  fetchling_test::UseBuiltLibraryResources();
  const auto definition = FindLibraryResource("KOBL", 102);
  const auto icon = FindLibraryResource("KOBL", 101);
  const auto magic = FindLibraryResource("RCDATA", "KPX_MAGICNUMBER");
  ASSERT_TRUE(definition && icon && magic);
  EXPECT_EQ(Bytes(*definition), SourceFile("Fetchling.json"));
  EXPECT_EQ(Bytes(*icon), SourceFile("Fetchling.png"));
  EXPECT_EQ(Bytes(*magic), std::string("\x16\x25\x08\x59"));
  EXPECT_EQ(fetchling::platform::LoadLibraryString(1), u"MF2");
  // The numbers just past those found above, 102 and 1: an absent resource gives an empty result.
  EXPECT_FALSE(FindLibraryResource("KOBL", 103));
  EXPECT_FALSE(fetchling::platform::LoadLibraryString(2));
}

}  // namespace
