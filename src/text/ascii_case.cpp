/*
 * Folds and compares text one code unit at a time, independent of locale. The templates hold the
 * logic once for both char and char16_t, and the public overloads only pick the type. Folding
 * never changes the length, which the comparisons rely on.
 */
#include "text/ascii_case.hpp"

#include <algorithm>

namespace fetchling::text {
namespace {

template <typename Char>
Char LowerAsciiUnit(Char c) {
  // Bytes of a multi-byte UTF-8 character lie outside this range, whether char is signed or not,
  // and pass unchanged.
  return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

template <typename Char>
Char UpperAsciiUnit(Char c) {
  return c >= Char('a') && c <= Char('z') ? Char(c - Char('a') + Char('A')) : c;
}

template <typename Char, typename Fold>
std::basic_string<Char> Transformed(std::basic_string_view<Char> text, Fold fold) {
  std::basic_string<Char> result(text);
  std::transform(result.begin(), result.end(), result.begin(), fold);
  return result;
}

template <typename Char>
bool EqualsFolded(std::basic_string_view<Char> left, std::basic_string_view<Char> right) {
  // Sizes go first: std::equal takes no end for the right side and would run past a shorter one.
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [](Char a, Char b) { return LowerAsciiUnit(a) == LowerAsciiUnit(b); });
}

}  // namespace

std::u16string LowerAscii(std::u16string_view text) {
  return Transformed(text, LowerAsciiUnit<char16_t>);
}

std::string LowerAscii(std::string_view bytes) {
  return Transformed(bytes, LowerAsciiUnit<char>);
}

std::string UpperAscii(std::string_view bytes) {
  return Transformed(bytes, UpperAsciiUnit<char>);
}

bool EqualsIgnoringAsciiCase(std::u16string_view left, std::u16string_view right) {
  return EqualsFolded(left, right);
}

bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right) {
  return EqualsFolded(left, right);
}

bool StartsWithIgnoringAsciiCase(std::u16string_view name, std::u16string_view prefix) {
  // For prefix "down", only the first four units of "Download1" are compared.
  return name.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(name.substr(0, prefix.size()), prefix);
}

}  // namespace fetchling::text
