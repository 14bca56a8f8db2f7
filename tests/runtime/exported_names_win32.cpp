/*
 * Finds the library's module from the address of one function in it, then follows the image's
 * headers in memory to the export directory and copies each name into a set.
 */
#include <windows.h>

#include <stdexcept>

#include "exported_names.hpp"
#include "support/own_plugin.hpp"

namespace fetchling_test {

// The names in the export directory of the library as loaded: what GetProcAddress finds.
std::set<std::string> ExportedNames() {
  HMODULE module = nullptr;
  // UNCHANGED_REFCOUNT takes no reference on the module, so there is no FreeLibrary to match it.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(OwnPlugin().Symbol("GetInfos")), &module)) {
    throw std::runtime_error("cannot find the library's module");
  }
  // A module handle is the image's base address, and the offsets read below count from it.
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::set<std::string> names;
  if (directory.Size == 0) return names;
  const auto* exports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* nameOffsets = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.insert(reinterpret_cast<const char*>(base + nameOffsets[i]));
  }
  return names;
}

}  // namespace fetchling_test
