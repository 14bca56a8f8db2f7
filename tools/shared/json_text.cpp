/*
 * Builds JSON strings byte by byte and JSON numbers through to_chars, which ignores the locale's
 * decimal separator.
 */
#include "shared/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace fetchling::tools {

std::string JsonQuoted(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // would be escaped as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[7];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string JsonNumber(float number) {
  if (!std::isfinite(number)) return "null";
  char text[32];
  // to_chars writes no null, so the string's end comes from result.ptr.
  const auto result = std::to_chars(text, text + sizeof text, number);
  return std::string(text, result.ptr);
}

}  // namespace fetchling::tools
