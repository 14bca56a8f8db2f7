#include "editor/host_text.hpp"

#include <algorithm>
#include <string>

#include "text/utf.hpp"

namespace fetchling::editor {

void WriteHostText(std::u16string_view text, char16_t* buffer, std::ptrdiff_t size) {
  if (buffer == nullptr || size <= 0) return;
  std::size_t length = std::min(text.size(), std::size_t(size - 1));
  // A high surrogate whose low half was cut off would stand alone.
  if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 &&
      text[length - 1] <= 0xDBFF) {
    --length;
  }
  std::copy_n(text.begin(), length, buffer);
  buffer[length] = u'\0';
}

void WriteHostText(std::string_view utf8, char16_t* buffer, std::ptrdiff_t size) {
  WriteHostText(std::u16string_view(text::Utf8ToUtf16(utf8)), buffer, size);
}

}  // namespace fetchling::editor
