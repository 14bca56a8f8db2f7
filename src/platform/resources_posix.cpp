/*
 * Finds a resource by scanning the generated table from its start, and builds strings by widening
 * the bytes of a numbered STRING resource.
 */
#include "platform/resource_table.hpp"
#include "platform/resources.hpp"

namespace fetchling::platform {

std::optional<ByteView> FindLibraryResource(std::string_view type, std::string_view name) {
  for (const ResourceEntry* entry = kLibraryResources; entry->type != nullptr; ++entry) {
    if (type == entry->type && name == entry->name) return ByteView{entry->data, entry->size};
  }
  return std::nullopt;
}

std::optional<std::u16string> LoadLibraryString(int id) {
  // The string table holds ASCII texts.
  std::optional<ByteView> bytes = FindLibraryResource("STRING", id);
  if (!bytes) return std::nullopt;
  // Each byte becomes one UTF-16 unit, so 0x41 turns into u'A'.
  return std::u16string(bytes->data, bytes->data + bytes->size);
}

}  // namespace fetchling::platform
