// Case folding as the object does it everywhere (POST parameter keys, query names, file
// extensions, HTTP methods): only 'A' to 'Z' and 'a' to 'z' change, never other letters.
#pragma once

#include <string>
#include <string_view>

namespace fetchling::text {

std::u16string LowerAscii(std::u16string_view text);
std::string LowerAscii(std::string_view bytes);
std::string UpperAscii(std::string_view bytes);

bool EqualsIgnoringAsciiCase(std::u16string_view left, std::u16string_view right);
bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right);

// The query name prefix rule: an empty prefix matches every name; otherwise the name's first
// prefix.size() code units must equal the prefix, ignoring ASCII case.
bool StartsWithIgnoringAsciiCase(std::u16string_view name, std::u16string_view prefix);

// '0' to '9' only, whatever the locale: what HTTP dates and JSON numbers are written in.
// A char converts to a code unit outside that range when it is not one of them.
constexpr bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace fetchling::text
