#include "query/library_text.hpp"

#include <type_traits>
#include <utility>

#include "text/utf.hpp"

namespace fetchling::query {
namespace {

// Text of the library's kind from the object's UTF-16.
template <typename Text>
Text Converted(std::u16string_view text) {
  if constexpr (std::is_same_v<typename Text::value_type, char>) {
    return text::Utf16ToUtf8(text);
  } else {
    // char16_t, or wchar_t where it is a UTF-16 code unit: the same units.
    return Text(text.begin(), text.end());
  }
}

// The object's UTF-16 from text of the library's kind.
template <typename Text>
std::u16string Utf16Of(Text&& text) {
  using Unit = typename std::decay_t<Text>::value_type;
  if constexpr (std::is_same_v<Unit, char>) {
    try {
      return Utf16Of(utility::conversions::utf8_to_utf16(text));
    } catch (const std::exception&) {
      return text::Widen(text);
    }
  } else if constexpr (std::is_same_v<std::decay_t<Text>, std::u16string>) {
    return std::forward<Text>(text);
  } else {
    return std::u16string(text.begin(), text.end());
  }
}

}  // namespace

utility::string_t ToLibrary(std::u16string_view text) {
  return Converted<utility::string_t>(text);
}

std::u16string FromLibrary(const utility::string_t& text) {
  return Utf16Of(text);
}

::utf16string ToLibraryUtf16(std::u16string_view text) {
  return Converted<::utf16string>(text);
}

std::u16string FromLibraryUtf16(::utf16string text) {
  return Utf16Of(std::move(text));
}

std::u16string ExceptionText(const std::exception& error) {
  // The library's exception texts are UTF-8 on every system.
  std::u16string text = Utf16Of(std::string(error.what()));
  if (text.size() >= 2 && text.back() == u'\n') text.resize(text.size() - 2);
  return text;
}

}  // namespace fetchling::query
