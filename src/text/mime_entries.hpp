// The fixed list behind the MIME table: (extension, MIME type) pairs in their published order.
// One extension may appear more than once; the table keeps its first pairing.
#pragma once

#include <cstddef>
#include <string_view>

namespace fetchling::text {

struct MimeEntry {
  std::string_view extension;  // lower-case ASCII, without the dot
  std::string_view mimeType;
};

extern const MimeEntry kMimeEntries[];
extern const std::size_t kMimeEntryCount;

}  // namespace fetchling::text
