/*
 * Treats each code unit as a complete value: the encoder never looks at a neighbour, so a
 * surrogate pair takes six bytes rather than four. The decoder walks the bytes one sequence at a
 * time and gives up at the first malformed one, returning nothing of what it had read. Text that
 * came from the encoder therefore reads back unchanged, surrogates included.
 */
#include "text/ucs2.hpp"

#include <cstdint>

namespace fetchling::text {
namespace {

constexpr std::uint32_t kLargestCodePoint = 0x10FFFF;

std::size_t EncodedLength(char16_t unit) {
  return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
}

// Bytes in the sequence that this byte starts; 0 for a continuation byte, which cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  return 6;
}

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string Ucs2ToUtf8(std::u16string_view units) {
  std::size_t length = 0;
  for (char16_t unit : units) length += EncodedLength(unit);
  std::string bytes;
  bytes.reserve(length);
  for (char16_t unit : units) {
    switch (EncodedLength(unit)) {
      case 1:
        bytes += static_cast<char>(unit);
        break;
      case 2:
        bytes += static_cast<char>(0xC0 | (unit >> 6));
        bytes += static_cast<char>(0x80 | (unit & 0x3F));
        break;
      default:
        bytes += static_cast<char>(0xE0 | (unit >> 12));
        bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (unit & 0x3F));
        break;
    }
  }
  return bytes;
}

std::optional<std::u16string> Utf8ToUcs2(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  std::size_t position = 0;
  while (position < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[position]);
    const std::size_t length = SequenceLength(lead);
    // Length 0 has to be refused here, or position would never advance. The size check keeps the
    // loop below inside the bytes.
    if (length == 0 || bytes.size() - position < length) return std::nullopt;
    // The lead byte keeps the bits below its length marker: 0x1F for two bytes, 0x0F for three...
    std::uint32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(bytes[position + i]);
      if (!IsContinuation(next)) return std::nullopt;
      value = (value << 6) | (next & 0x3F);
    }
    // Six bytes carry at most 31 bits, so the shifts cannot overflow. Five- and six-byte forms
    // pass this limit only when overlong.
    if (value > kLargestCodePoint) return std::nullopt;
    // 0x1F600 from a four-byte sequence becomes the single unit 0xF600.
    units += static_cast<char16_t>(value & 0xFFFF);
    position += length;
  }
  return units;
}

}  // namespace fetchling::text
