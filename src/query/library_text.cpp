#include "query/library_text.hpp"

#include <cpprest/asyncrt_utils.h>

#include "text/utf.hpp"

namespace fetchling::query {

utility::string_t ToLibrary(std::u16string_view text) {
  return text::Utf16ToUtf8(text);
}

std::u16string FromLibrary(const utility::string_t& text) {
  try {
    return utility::conversions::utf8_to_utf16(text);
  } catch (const std::exception&) {
    return text::Widen(text);
  }
}

std::u16string ExceptionText(const std::exception& error) {
  std::u16string text = FromLibrary(error.what());
  if (text.size() >= 2 && text.back() == u'\n') text.resize(text.size() - 2);
  return text;
}

}  // namespace fetchling::query
