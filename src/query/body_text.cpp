#include "query/body_text.hpp"

#include <cpprest/asyncrt_utils.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "query/library_text.hpp"
#include "text/utf.hpp"

namespace fetchling::query {
namespace {

// Small enough to cost nothing beside the text, large enough to convert quickly.
constexpr std::size_t kPiece = 1024 * 1024;

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// True when the library would decode a body of this content type as UTF-8 text: a "text/..."
// type that names the charset UTF-8 or ASCII, read the way the library reads the header. Other
// types, and types without a charset, are left to the library itself.
bool DecodedAsUtf8(std::string_view contentType) {
  const std::size_t semicolon = contentType.find(';');
  if (semicolon == std::string_view::npos) return false;
  const std::string_view type = Trimmed(contentType.substr(0, semicolon));
  if (type.size() < 4 || !SameIgnoringCase(type.substr(0, 4), "text")) return false;
  const std::string_view parameter = Trimmed(contentType.substr(semicolon + 1));
  const std::size_t equals = parameter.find('=');
  if (equals == std::string_view::npos) return false;
  if (!SameIgnoringCase(Trimmed(parameter.substr(0, equals)), "charset")) return false;
  std::string_view charset = parameter.substr(equals + 1);
  while (!charset.empty() && charset.back() == ';') charset.remove_suffix(1);
  charset = Trimmed(charset);
  if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
    charset = Trimmed(charset.substr(1, charset.size() - 2));
  }
  constexpr std::array<std::string_view, 3> kUtf8 = {"utf-8", "us-ascii", "ascii"};
  return std::any_of(kUtf8.begin(), kUtf8.end(),
                     [&](std::string_view name) { return SameIgnoringCase(charset, name); });
}

// Where `piece` can be cut without splitting a character: after its last whole one. The length
// of a character is read from its first byte, as the library's decoder reads it.
std::size_t WholeCharacters(const std::string& piece) {
  const std::size_t end = piece.size();
  for (std::size_t i = end; i > 0 && end - i < 4; --i) {
    const auto byte = static_cast<unsigned char>(piece[i - 1]);
    if ((byte & 0xC0) == 0x80) continue;  // inside a character
    const std::size_t length = (byte & 0xF0) == 0xF0   ? 4
                               : (byte & 0xF0) == 0xE0 ? 3
                               : (byte & 0xE0) == 0xC0 ? 2
                                                       : 1;
    return i - 1 + length <= end ? end : i - 1;
  }
  return end;  // not UTF-8: the decoder refuses it
}

}  // namespace

std::u16string BodyText(const web::http::http_response& whole) {
  // Read as UTF-8 whatever the library's own text type is on this platform.
  if (!DecodedAsUtf8(text::Utf16ToUtf8(FromLibrary(whole.headers().content_type())))) {
    return whole._get_impl()->extract_utf16string(false);
  }
  concurrency::streams::streambuf<std::uint8_t> body = whole.body().streambuf();
  std::size_t left = body.in_avail();
  std::u16string text;
  // A byte gives at most one UTF-16 unit; what a shorter text leaves unused is never touched.
  text.reserve(left);
  std::string piece;
  while (left > 0 || !piece.empty()) {
    const std::size_t carried = piece.size();
    const std::size_t taken = std::min(left, kPiece);
    piece.resize(carried + taken);
    // The whole body is in the buffer already: this never waits.
    body.getn(reinterpret_cast<std::uint8_t*>(&piece[carried]), taken).get();
    left -= taken;
    const std::size_t cut = left == 0 ? piece.size() : WholeCharacters(piece);
    text += utility::conversions::utf8_to_utf16(piece.substr(0, cut));
    piece.erase(0, cut);
  }
  return text;
}

}  // namespace fetchling::query
