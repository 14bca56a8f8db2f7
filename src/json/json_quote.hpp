// A text written as a JSON string: in double quotes, with '"', '\' and the control characters
// escaped: a game's text quoted for a body, and a document's strings in its compact form.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace fetchling::json {

template <typename Char>
void AppendQuoted(std::basic_string<Char>& out, std::basic_string_view<Char> text) {
  const auto appendUnicodeEscape = [&out](unsigned unit) {
    constexpr char kHex[] = "0123456789abcdef";
    for (const char c : {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF],
                         kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]}) {
      out += static_cast<Char>(c);
    }
  };
  out += static_cast<Char>('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    const unsigned unit = static_cast<std::make_unsigned_t<Char>>(c);
    const char* shortForm = c == '"'    ? "\\\""
                            : c == '\\' ? "\\\\"
                            : c == '\b' ? "\\b"
                            : c == '\f' ? "\\f"
                            : c == '\n' ? "\\n"
                            : c == '\r' ? "\\r"
                            : c == '\t' ? "\\t"
                                        : nullptr;
    if (shortForm != nullptr) {
      out += static_cast<Char>(shortForm[0]);
      out += static_cast<Char>(shortForm[1]);
    } else if (unit < 0x20) {
      appendUnicodeEscape(unit);
    } else if constexpr (sizeof(Char) == 2) {
      // Half of a surrogate pair stays what it was, as an escape, instead of becoming U+FFFD
      // when the body is sent as UTF-8.
      const bool high = unit >= 0xD800 && unit <= 0xDBFF;
      const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
      const bool paired =
          high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      if ((high || low) && !paired) {
        appendUnicodeEscape(unit);
      } else {
        out += c;
        if (paired) out += text[++i];
      }
    } else {
      out += c;
    }
  }
  out += static_cast<Char>('"');
}

}  // namespace fetchling::json
