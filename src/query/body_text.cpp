#include "query/body_text.hpp"

#include <cpprest/asyncrt_utils.h>
#include <cpprest/http_msg.h>
#include <cpprest/rawptrstream.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "query/library_text.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::query {
namespace {

// Small enough to cost nothing beside the text, large enough to convert quickly.
constexpr std::size_t kPiece = 1024 * 1024;

// How the library reads a body: the charset it decodes it in, or none at all.
enum class Charset { Utf8, Latin1, LeftToLibrary };

std::u16string_view Trimmed(std::u16string_view text) {
  constexpr std::u16string_view kSpace = u" \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::u16string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

template <std::size_t N>
bool IsOneOf(std::u16string_view value, const std::array<std::u16string_view, N>& names) {
  return std::any_of(names.begin(), names.end(), [&](std::u16string_view name) {
    return text::EqualsIgnoringAsciiCase(value, name);
  });
}

// The media types the library decodes as text.
bool IsTextual(std::u16string_view type) {
  static constexpr std::array<std::u16string_view, 6> kTextual = {
      u"message/http",         u"application/json", u"application/xml",
      u"application/atom+xml", u"application/http", u"application/x-www-form-urlencoded"};
  return (type.size() >= 4 && text::EqualsIgnoringAsciiCase(type.substr(0, 4), u"text")) ||
         IsOneOf(type, kTextual);
}

// Without a charset the library reads JSON as UTF-8 and everything else as Latin-1.
std::u16string_view DefaultCharset(std::u16string_view type) {
  static constexpr std::array<std::u16string_view, 8> kJson = {u"application/json",
                                                               u"application/x-json",
                                                               u"text/json",
                                                               u"text/x-json",
                                                               u"text/javascript",
                                                               u"text/x-javascript",
                                                               u"application/javascript",
                                                               u"application/x-javascript"};
  return IsOneOf(type, kJson) ? u"utf-8" : u"iso-8859-1";
}

// The media type and charset of a Content-Type, read as the library reads them.
struct MediaType {
  std::u16string_view type;
  std::u16string_view charset;
};

MediaType ReadContentType(std::u16string_view contentType) {
  const std::size_t semicolon = contentType.find(u';');
  const std::u16string_view type = Trimmed(contentType.substr(0, semicolon));
  if (semicolon == std::u16string_view::npos) return {type, DefaultCharset(type)};
  const std::u16string_view parameter = Trimmed(contentType.substr(semicolon + 1));
  const std::size_t equals = parameter.find(u'=');
  if (equals == std::u16string_view::npos ||
      !text::EqualsIgnoringAsciiCase(Trimmed(parameter.substr(0, equals)), u"charset")) {
    return {type, DefaultCharset(type)};
  }
  std::u16string_view charset = parameter.substr(equals + 1);
  while (!charset.empty() && charset.back() == u';') charset.remove_suffix(1);
  charset = Trimmed(charset);
  if (charset.size() >= 2 && charset.front() == u'"' && charset.back() == u'"') {
    charset = Trimmed(charset.substr(1, charset.size() - 2));
  }
  return {type, charset};
}

// Nothing for a charset the library refuses, without handing it one it may misread (an empty
// one).
std::optional<Charset> CharsetOf(std::u16string_view name) {
  static constexpr std::array<std::u16string_view, 3> kUtf8 = {u"utf-8", u"us-ascii", u"ascii"};
  static constexpr std::array<std::u16string_view, 3> kUtf16 = {u"utf-16", u"utf-16le",
                                                                u"utf-16be"};
  if (IsOneOf(name, kUtf8)) return Charset::Utf8;
  if (text::EqualsIgnoringAsciiCase(name, u"iso-8859-1")) return Charset::Latin1;
  if (IsOneOf(name, kUtf16)) return Charset::LeftToLibrary;
  return std::nullopt;
}

// Where bytes [0, end) can be cut without splitting a character: after its last whole one. The
// length of a character is read from its first byte, as the library's decoder reads it; bytes
// that are not UTF-8 are cut anywhere, since the decoder refuses them wherever they are.
std::size_t WholeCharacters(const std::uint8_t* bytes, std::size_t end) {
  for (std::size_t i = end; i > 0 && end - i < 4; --i) {
    const std::uint8_t byte = bytes[i - 1];
    if ((byte & 0xC0) == 0x80) continue;  // inside a character
    const std::size_t length = (byte & 0xF0) == 0xF0   ? 4
                               : (byte & 0xF0) == 0xE0 ? 3
                               : (byte & 0xE0) == 0xC0 ? 2
                                                       : 1;
    return i - 1 + length <= end ? end : i - 1;
  }
  return end;
}

std::u16string Utf8Text(const std::vector<std::uint8_t>& bytes) {
  std::u16string text;
  // A byte gives at most one UTF-16 unit; what a shorter text leaves unused is never touched.
  text.reserve(bytes.size());
  std::size_t from = 0;
  while (from < bytes.size()) {
    const std::size_t end = std::min(bytes.size() - from, kPiece);
    const std::size_t cut = from + end == bytes.size() ? end : WholeCharacters(&bytes[from], end);
    // A piece shorter than a character (the last one cut short) goes whole: the decoder refuses it.
    const std::size_t taken = cut == 0 ? end : cut;
    const char* const piece = reinterpret_cast<const char*>(&bytes[from]);
    text += FromLibraryUtf16(utility::conversions::utf8_to_utf16(std::string(piece, taken)));
    from += taken;
  }
  return text;
}

std::u16string Latin1Text(const std::vector<std::uint8_t>& bytes) {
  // Latin-1 is the first 256 code points, each one UTF-16 unit.
  return std::u16string(bytes.begin(), bytes.end());
}

// The library's own decoding, reading the kept bytes in place.
std::u16string LibraryText(std::u16string_view contentType,
                           const std::vector<std::uint8_t>& bytes) {
  web::http::http_response response;
  response.set_body(
      concurrency::streams::rawptr_stream<std::uint8_t>::open_istream(bytes.data(), bytes.size()),
      bytes.size(), ToLibrary(contentType));
  response.headers().set_content_type(ToLibrary(contentType));
  return FromLibraryUtf16(response._get_impl()->extract_utf16string(false));
}

}  // namespace

std::optional<std::u16string> BodyText(std::u16string_view contentType,
                                       const std::vector<std::uint8_t>& bytes) {
  const MediaType media = ReadContentType(contentType);
  if (media.type.empty() || bytes.empty()) return std::u16string();
  // Refused as the library refuses them, but told without an exception: most bodies that are not
  // text (images, game data) come here, and each throw costs more than the rest of the body.
  if (!IsTextual(media.type)) return std::nullopt;
  const std::optional<Charset> charset = CharsetOf(media.charset);
  if (!charset) return std::nullopt;
  switch (*charset) {
    case Charset::Utf8:
      return Utf8Text(bytes);
    case Charset::Latin1:
      return Latin1Text(bytes);
    case Charset::LeftToLibrary:
      break;
  }
  return LibraryText(contentType, bytes);
}

}  // namespace fetchling::query
