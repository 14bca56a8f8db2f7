// Messages put together from pieces: UTF-16 texts, narrow texts widened byte by byte, and
// numbers in decimal without separators. (The standard wide streams cannot format numbers into
// char16_t text.)
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace fetchling::text {

class WideTextStream {
 public:
  WideTextStream& operator<<(std::u16string_view piece) {
    text_ += piece;
    return *this;
  }
  WideTextStream& operator<<(const char16_t* piece) { return *this << std::u16string_view(piece); }
  WideTextStream& operator<<(std::string_view narrow) {
    for (char c : narrow) text_ += char16_t(static_cast<unsigned char>(c));
    return *this;
  }
  WideTextStream& operator<<(const char* narrow) { return *this << std::string_view(narrow); }
  template <typename Number, typename = std::enable_if_t<std::is_integral_v<Number>>>
  WideTextStream& operator<<(Number number) {
    return *this << std::string_view(std::to_string(number));
  }

  const std::u16string& str() const { return text_; }

 private:
  std::u16string text_;
};

}  // namespace fetchling::text
