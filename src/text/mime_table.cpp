#include "text/mime_table.hpp"

#include <unordered_map>

#include "text/ascii_case.hpp"
#include "text/mime_entries.hpp"
#include "text/ucs2.hpp"
#include "text/utf.hpp"

namespace fetchling::text {
namespace {

using MimeTable = std::unordered_map<std::string_view, std::string_view>;

// Built once on first use (thread-safe static initialisation) and only read afterwards, so
// lookups need no lock.
const MimeTable& Table() {
  static const MimeTable table = [] {
    MimeTable built;
    built.reserve(kMimeEntryCount);
    // try_emplace keeps the first pairing of an extension listed twice.
    for (std::size_t i = 0; i < kMimeEntryCount; ++i) {
      built.try_emplace(kMimeEntries[i].extension, kMimeEntries[i].mimeType);
    }
    return built;
  }();
  return table;
}

}  // namespace

std::u16string GuessMimeType(std::u16string_view path) {
  if (path.empty()) return {};
  const std::string bytes = Ucs2ToUtf8(path);
  const std::size_t dot = bytes.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string extension = LowerAscii(std::string_view(bytes).substr(dot + 1));
  const auto found = Table().find(extension);
  return found == Table().end() ? std::u16string() : Widen(found->second);
}

std::size_t MimeTableSize() {
  return Table().size();
}

}  // namespace fetchling::text
