// The library's own embedded resources.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fetchling::platform {

struct ByteView {
  const unsigned char* data;
  std::size_t size;
};

// The resource of the given type and name, or nothing; the bytes live as long as the library.
std::optional<ByteView> FindLibraryResource(std::string_view type, std::string_view name);
// The same for a numbered resource.
std::optional<ByteView> FindLibraryResource(std::string_view type, int number);
// String `id` of the library's string table, or nothing.
std::optional<std::u16string> LoadLibraryString(int id);

}  // namespace fetchling::platform
