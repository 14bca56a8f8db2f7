// A backslash escape of a JSON string, read the same way in a response's text, when it is checked
// and when its strings are decoded, and in a game's path.
#pragma once

#include <cstddef>
#include <string_view>

namespace fetchling::json {

struct Escape {
  char32_t codePoint = 0;
  std::size_t length = 0;           // code units from the backslash on
  const char16_t* fault = nullptr;  // set when the escape is not JSON's
};

namespace escape_detail {

inline constexpr char16_t kBadLetter[] =
    u"a backslash must be followed by one of \" \\ / b f n r t u";
inline constexpr char16_t kBadHex[] = u"\\u must be followed by 4 hexadecimal digits";
inline constexpr char16_t kHalfPair[] =
    u"\\uD800 to \\uDFFF come in pairs, a high one then a low one";

template <typename Char>
int HexDigit(Char c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The 4 hexadecimal digits after "\u" at `at`, or -1.
template <typename Char>
long ReadHex4(std::basic_string_view<Char> text, std::size_t at) {
  if (text.size() < 6 || at > text.size() - 6 || text[at] != '\\' || text[at + 1] != 'u') {
    return -1;
  }
  long value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace escape_detail

// The escape whose backslash is at `at`: \" \\ \/ \b \f \n \r \t, or \uXXXX, two of them for a
// character beyond U+FFFF.
template <typename Char>
Escape ReadEscape(std::basic_string_view<Char> text, std::size_t at) {
  using namespace escape_detail;
  constexpr char kShort[] = "\"\\/bfnrt";
  constexpr char kMeaning[] = "\"\\/\b\f\n\r\t";
  if (at + 1 < text.size()) {
    for (std::size_t i = 0; kShort[i] != '\0'; ++i) {
      if (text[at + 1] == static_cast<Char>(kShort[i])) return {char32_t(kMeaning[i]), 2};
    }
  }
  if (at + 1 >= text.size() || text[at + 1] != 'u') {
    return {0, 0, kBadLetter};
  }
  const long first = ReadHex4(text, at);
  if (first < 0) return {0, 0, kBadHex};
  if (first >= 0xDC00 && first <= 0xDFFF) return {0, 0, kHalfPair};
  if (first < 0xD800 || first > 0xDBFF) return {char32_t(first), 6};
  const long second = ReadHex4(text, at + 6);
  if (second < 0xDC00 || second > 0xDFFF) return {0, 0, kHalfPair};
  return {0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(second) - 0xDC00), 12};
}

}  // namespace fetchling::json
