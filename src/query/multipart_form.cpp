#include "query/multipart_form.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/random_bytes.hpp"
#include "text/url_encoding.hpp"
#include "text/utf.hpp"

namespace fetchling::query {
namespace {

constexpr char kBoundaryStart[] = "FetchlingFormBoundary";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kAlphabetSize = sizeof kAlphabet - 1;
// 62^40 is about 2^238 boundaries; with the 21 characters before them the boundary stays within
// the 70 that multipart allows.
constexpr std::size_t kRandomCharacters = 40;
// Bytes from 248 up would favour the alphabet's first letters; they are drawn again.
constexpr unsigned kFairBytes = 256 - 256 % kAlphabetSize;
constexpr int kMostDraws = 16;

// Why a boundary cannot occur where it must not. A text (a value, a name, a type) is checked and
// the boundary drawn again if the text holds it. A file's bytes are not read in advance: the
// boundary is drawn at random after the game chose the file and from a source the file cannot
// know, so its 40 random characters start at any given place of the file with a chance of
// 62^-40, about 2^-238; a file of n bytes has fewer than n such places, so even 2^48 bytes (256
// TiB) hold it with a chance below 2^-190. A delimiter ("\r\n--" and the boundary) could also
// begin inside a part and end in the delimiter after it only if the boundary held a CR, and it is
// letters and digits only.
bool HoldsBoundary(const std::string& text, const std::string& boundary) {
  return text.find(boundary) != std::string::npos;
}

std::u16string Decoded(std::u16string_view formText) {
  std::u16string plus(formText);
  std::replace(plus.begin(), plus.end(), u'+', u' ');
  return plus;
}

}  // namespace

std::optional<std::vector<FormField>> FieldsWithParameters(const PostParameters& parameters,
                                                           const std::vector<FormField>& fields) {
  std::vector<FormField> all;
  for (const auto& [key, value] : parameters) {
    std::optional<std::u16string> name = text::UrlDecode(Decoded(key));
    std::optional<std::u16string> text = text::UrlDecode(Decoded(value));
    if (!name || !text) return std::nullopt;
    all.push_back(FormField{std::move(*name), std::move(*text), std::nullopt});
  }
  all.insert(all.end(), fields.begin(), fields.end());
  return all;
}

std::string QuotedFormName(std::u16string_view name) {
  std::string quoted = "\"";
  for (const char c : text::Utf16ToUtf8(name)) {
    switch (c) {
      case '"':
        quoted += "%22";
        break;
      case '\r':
        quoted += "%0D";
        break;
      case '\n':
        quoted += "%0A";
        break;
      default:
        quoted += c;
    }
  }
  return quoted + "\"";
}

std::optional<std::string> DrawBoundary() {
  std::string boundary = kBoundaryStart;
  while (boundary.size() < sizeof kBoundaryStart - 1 + kRandomCharacters) {
    std::array<unsigned char, kRandomCharacters> bytes{};
    if (!platform::RandomBytes(bytes.data(), bytes.size())) return std::nullopt;
    for (const unsigned char byte : bytes) {
      if (byte >= kFairBytes) continue;
      if (boundary.size() == sizeof kBoundaryStart - 1 + kRandomCharacters) break;
      boundary += kAlphabet[byte % kAlphabetSize];
    }
  }
  return boundary;
}

std::optional<MultipartLayout> LayOutForm(const std::vector<FormField>& fields,
                                          const std::function<std::optional<std::string>()>& draw) {
  // Every text of the body, headers included: none may hold the boundary.
  std::vector<MultipartBody::Piece> pieces;
  std::vector<std::string> texts;
  for (const FormField& field : fields) {
    std::string head = "Content-Disposition: form-data; name=" + QuotedFormName(field.name);
    if (field.file) {
      head += "; filename=" + QuotedFormName(field.file->fileName) +
              "\r\nContent-Type: " + text::Utf16ToUtf8(field.file->contentType);
    }
    texts.push_back(head + "\r\n\r\n");
    texts.push_back(field.file ? std::string() : text::Utf16ToUtf8(field.text));
  }
  for (int attempt = 0; attempt < kMostDraws; ++attempt) {
    std::optional<std::string> boundary = draw();
    if (!boundary) return std::nullopt;
    if (std::any_of(texts.begin(), texts.end(),
                    [&](const std::string& text) { return HoldsBoundary(text, *boundary); })) {
      continue;
    }
    MultipartLayout layout{*boundary, {}};
    const std::string delimiter = "--" + *boundary + "\r\n";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const FormField& field = fields[i];
      MultipartBody::Piece head;
      head.bytes = (i == 0 ? "" : "\r\n") + delimiter + texts[2 * i];
      if (field.file) {
        layout.pieces.push_back(std::move(head));
        MultipartBody::Piece file;
        file.file = field.file->file;
        file.fileSize = field.file->size;
        layout.pieces.push_back(std::move(file));
      } else {
        head.bytes += texts[2 * i + 1];
        layout.pieces.push_back(std::move(head));
      }
    }
    MultipartBody::Piece close;
    close.bytes = (fields.empty() ? "" : "\r\n") + ("--" + *boundary + "--\r\n");
    layout.pieces.push_back(std::move(close));
    return layout;
  }
  // Only a source that keeps giving boundaries the texts hold comes here.
  return std::nullopt;
}

}  // namespace fetchling::query
