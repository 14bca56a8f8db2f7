// The resources carried inside the library, generated at build time from resources/.
#pragma once

#include <cstddef>

namespace fetchling::platform {

struct ResourceEntry {
  const char* type;  // e.g. "KOBL"
  const char* name;  // "#<number>" for numbered resources, else the resource's name
  const unsigned char* data;
  std::size_t size;
};

// Ends with an entry whose type is null.
extern const ResourceEntry kLibraryResources[];

}  // namespace fetchling::platform
