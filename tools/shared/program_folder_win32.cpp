/*
 * Gets the executable's path from Windows and cuts it before the last separator.
 */
#include <windows.h>

#include <string>

#include "shared/program_folder.hpp"
#include "text/utf.hpp"

namespace fetchling::tools {

std::string ProgramFolder() {
  // A long path grows the buffer until the name fits.
  std::u16string buffer(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer.data()),
                                            DWORD(buffer.size()));
    if (length == 0) return {};
    // A path that was cut short returns the full buffer size, so only a smaller length proves that
    // it fitted; otherwise 260 units become 520, and so on.
    if (length < buffer.size()) {
      buffer.resize(length);
      return text::Utf16ToUtf8(buffer.substr(0, buffer.find_last_of(u"\\/")));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace fetchling::tools
