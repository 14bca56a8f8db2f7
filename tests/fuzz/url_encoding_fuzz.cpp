// URL encoding and decoding of any text: decoding never fails on what encoding made and gives the
// text back; encoding gives only unreserved characters and "%XX"; decoding anything else either
// fails or gives text, never a fault.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "text/url_encoding.hpp"

namespace {

bool IsUnreserved(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         c == u'-' || c == u'_' || c == u'.' || c == u'~';
}

bool IsUpperHex(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

bool IsEncoded(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsUnreserved(text[i])) continue;
    if (text[i] != u'%' || i + 2 >= text.size() || !IsUpperHex(text[i + 1]) ||
        !IsUpperHex(text[i + 2])) {
      return false;
    }
    i += 2;
  }
  return true;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how the rest becomes text: pairs of bytes as code units (any UTF-16,
  // broken surrogates included), or one byte per code unit (so that "%" sequences are common).
  std::u16string text;
  if (data[0] & 1) {
    for (std::size_t i = 1; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
  } else {
    for (std::size_t i = 1; i < size; ++i) text += char16_t(data[i]);
  }
  const std::u16string encoded = fetchling::text::UrlEncode(text);
  Check(IsEncoded(encoded));
  const std::optional<std::u16string> decoded = fetchling::text::UrlDecode(encoded);
  Check(decoded.has_value() && *decoded == text);
  // Any text may reach the decoder from a game.
  (void)fetchling::text::UrlDecode(text);
  return 0;
}
