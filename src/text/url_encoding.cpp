/*
 * Works on bytes in both directions, and decoding turns them back into code units at the end.
 * Encoding sizes its result in a first pass and fills it in a second, both asking the same lookup
 * table. Decoding gathers raw and escaped bytes in one buffer before reading any character,
 * because a character's bytes may be spread over several escapes. StringReplace is independent of
 * both.
 */
#include "text/url_encoding.hpp"

#include <array>

#include "text/ucs2.hpp"

namespace fetchling::text {
namespace {

constexpr std::string_view kUnreservedSet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

constexpr std::array<bool, 256> MakeUnreservedTable() {
  std::array<bool, 256> table{};
  for (char c : kUnreservedSet) table[static_cast<unsigned char>(c)] = true;
  return table;
}

constexpr std::array<bool, 256> kIsUnreserved = MakeUnreservedTable();

// The cast comes first: where char is signed, a byte such as 0xE2 would be a negative index.
bool IsUnreserved(char byte) {
  return kIsUnreserved[static_cast<unsigned char>(byte)];
}

// The value of a hexadecimal digit of either case, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::u16string UrlEncode(std::u16string_view text) {
  const std::string bytes = Ucs2ToUtf8(text);
  std::size_t length = 0;
  for (char byte : bytes) length += IsUnreserved(byte) ? 1 : 3;
  std::u16string encoded;
  encoded.reserve(length);
  for (char byte : bytes) {
    if (IsUnreserved(byte)) {
      encoded += static_cast<char16_t>(byte);
    } else {
      const auto value = static_cast<unsigned char>(byte);
      encoded += u'%';
      encoded += static_cast<char16_t>(kHexDigits[value >> 4]);
      encoded += static_cast<char16_t>(kHexDigits[value & 0x0F]);
    }
  }
  return encoded;
}

std::optional<std::u16string> UrlDecode(std::u16string_view text) {
  const std::string encoded = Ucs2ToUtf8(text);
  std::string decoded;
  decoded.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      decoded += encoded[i];
      continue;
    }
    // Three characters must remain, counting the '%' itself, so "%4" at the end fails.
    if (encoded.size() - i < 3) return std::nullopt;
    const int high = HexValue(encoded[i + 1]);
    const int low = HexValue(encoded[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    // The loop adds the third step. An escaped '%' is not decoded twice: "%2541" gives "%41".
    i += 2;
  }
  return Utf8ToUcs2(decoded);
}

std::optional<std::u16string> StringReplace(std::u16string_view text, std::u16string_view from,
                                            std::u16string_view to) {
  // An empty text is found at every position without advancing, so the loop would not end.
  if (from.empty()) return std::nullopt;
  // Built by appending, so that many replacements in a long text stay linear.
  std::u16string result;
  result.reserve(text.size());
  std::size_t position = 0;
  for (std::size_t found = text.find(from); found != std::u16string_view::npos;
       found = text.find(from, position)) {
    result.append(text, position, found - position);
    result += to;
    // Matches do not overlap: replacing "aa" by "b" turns "aaa" into "ba".
    position = found + from.size();
  }
  result.append(text, position);
  return result;
}

}  // namespace fetchling::text
