#include "json/json_strings.hpp"

#include "json/json_escape.hpp"
#include "text/utf.hpp"

namespace fetchling::json {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The unit at `at` (not a backslash) and what follows it of its character; returns the units
// taken.
std::size_t AppendCharacter(std::u16string& out, std::u16string_view text, std::size_t at) {
  const char16_t c = text[at];
  if (text::IsHighSurrogate(c) && at + 1 < text.size() && text::IsLowSurrogate(text[at + 1])) {
    out += c;
    out += text[at + 1];
    return 2;
  }
  out += text::IsHighSurrogate(c) || text::IsLowSurrogate(c) ? kReplacement : c;
  return 1;
}

}  // namespace

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
    return;
  }
  c -= 0x10000;
  out += char16_t(0xD800 | (c >> 10));
  out += char16_t(0xDC00 | (c & 0x3FF));
}

void AppendDecoded(std::u16string& out, std::u16string_view written) {
  out.reserve(out.size() + written.size());
  std::size_t at = 0;
  while (at < written.size()) {
    if (written[at] != u'\\') {
      at += AppendCharacter(out, written, at);
      continue;
    }
    // Checked already: the escape is one of JSON's.
    const Escape escape = ReadEscape(written, at);
    AppendCodePoint(out, escape.codePoint);
    at += escape.length;
  }
}

std::u16string_view StringCharacters(std::u16string_view text, const JsonNode& string,
                                     std::u16string& scratch) {
  const std::u16string_view written = text.substr(string.At(), string.Size());
  if (!string.Escaped()) return written;
  scratch.clear();
  AppendDecoded(scratch, written);
  return scratch;
}

std::u16string WellFormed(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) at += AppendCharacter(out, text, at);
  return out;
}

}  // namespace fetchling::json
