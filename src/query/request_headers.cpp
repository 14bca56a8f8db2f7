#include "query/request_headers.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "text/ascii_case.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

// Set by the object and the HTTP library from the body and the address; a second one from the
// game would contradict them on the wire.
constexpr std::array<std::u16string_view, 4> kManagedHeaders = {u"Content-Type", u"Content-Length",
                                                                u"Transfer-Encoding", u"Host"};

// Spelled out as ASCII ranges, so an accented letter is refused whatever the locale.
bool IsTokenCharacter(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
    return true;
  }
  return std::u16string_view(u"!#$%&'*+-.^_`|~").find(c) != std::u16string_view::npos;
}

bool IsToken(std::u16string_view name) {
  // The loop below would let an empty name through.
  if (name.empty()) return false;
  for (const char16_t c : name) {
    if (!IsTokenCharacter(c)) return false;
  }
  return true;
}

}  // namespace

// Tab aside, the ASCII control characters: CR and LF would end the line, the others are not
// allowed in a value and servers and proxies read them each their own way.
bool IsControlCharacter(char16_t c) {
  return (c < u' ' && c != u'\t') || c == u'\x7f';
}

std::optional<std::u16string> RefuseHeader(std::u16string_view name, std::u16string_view value) {
  if (!IsToken(name)) {
    return (text::WideTextStream()
            << u"The header name \"" << name
            << u"\" is not valid: use letters, digits and !#$%&'*+-.^_`|~ only.")
        .str();
  }
  for (const std::u16string_view managed : kManagedHeaders) {
    if (text::EqualsIgnoringAsciiCase(name, managed)) {
      // Quotes the table's spelling: "content-type" is reported as "Content-Type".
      return (text::WideTextStream()
              << u"The header \"" << managed
              << u"\" is set by the object itself; give a body's content type with the body.")
          .str();
    }
  }
  // CR and LF are control characters too; testing them first gives the more exact message.
  if (value.find_first_of(u"\r\n") != std::u16string_view::npos) {
    return (text::WideTextStream()
            << u"The value of the header \"" << name << u"\" contains a line break.")
        .str();
  }
  if (std::any_of(value.begin(), value.end(), IsControlCharacter)) {
    return (text::WideTextStream()
            << u"The value of the header \"" << name << u"\" contains a control character.")
        .str();
  }
  return std::nullopt;
}

namespace {

bool Named(const std::pair<std::u16string, std::u16string>& header, std::u16string_view name) {
  return text::EqualsIgnoringAsciiCase(header.first, name);
}

}  // namespace

void DefaultHeaders::Set(std::u16string name, std::u16string value) {
  // The search must finish before name is moved from. A match keeps its position but takes the new
  // spelling: "X-A: 1" then "x-a: 2" leaves just "x-a: 2".
  const auto found = std::find_if(headers_.begin(), headers_.end(),
                                  [&name](const auto& header) { return Named(header, name); });
  if (found == headers_.end()) {
    headers_.emplace_back(std::move(name), std::move(value));
    return;
  }
  *found = {std::move(name), std::move(value)};
}

void DefaultHeaders::Remove(std::u16string_view name) {
  headers_.erase(std::remove_if(headers_.begin(), headers_.end(),
                                [name](const auto& header) { return Named(header, name); }),
                 headers_.end());
}

// Defaults "A: 1" and "B: 2" under an own "b: 3" give "A: 1", "b: 3". Names repeated within own
// all stay, and the stored defaults are copied, not changed.
RequestHeaders DefaultHeaders::Under(RequestHeaders own) const {
  RequestHeaders merged;
  for (const auto& header : headers_) {
    const bool overridden = std::any_of(own.begin(), own.end(), [&header](const auto& given) {
      return Named(given, header.first);
    });
    if (!overridden) merged.push_back(header);
  }
  // Moved only now, since the loop above still reads the names in own.
  merged.insert(merged.end(), std::make_move_iterator(own.begin()),
                std::make_move_iterator(own.end()));
  return merged;
}

}  // namespace fetchling::query
