#include "cookies/set_cookie.hpp"

#include <limits>

#include "cookies/cookie.hpp"
#include "cookies/cookie_date.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::cookies {
namespace {

std::string_view Trim(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Control characters other than a tab end a header line or smuggle one in.
bool HasControl(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
  }
  return false;
}

// Splits `text` at the first `separator`: what comes before, and after (none without one).
std::pair<std::string_view, std::optional<std::string_view>> SplitAt(std::string_view text,
                                                                     char separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, at), text.substr(at + 1)};
}

// Max-Age: an optional '-' and digits; a huge value is as good as for ever.
std::optional<std::int64_t> ParseMaxAge(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max() / 4;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value >= kForever / 10 ? kForever : value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

void ApplyAttribute(SetCookie& cookie, std::string_view name, std::string_view value) {
  if (value.size() > kMaxAttributeBytes || value.find('\t') != std::string_view::npos) return;
  const std::string lower = text::LowerAscii(name);
  if (lower == "expires") {
    if (const std::optional<std::int64_t> date = ParseCookieDate(value)) cookie.expires = date;
  } else if (lower == "max-age") {
    if (const std::optional<std::int64_t> age = ParseMaxAge(value)) cookie.maxAge = age;
  } else if (lower == "domain") {
    if (!value.empty() && value.front() == '.') value.remove_prefix(1);
    cookie.domain =
        value.empty() ? std::nullopt : std::optional<std::string>(text::LowerAscii(value));
  } else if (lower == "path") {
    cookie.path =
        !value.empty() && value.front() == '/' ? std::optional<std::string>(value) : std::nullopt;
  } else if (lower == "secure") {
    cookie.secure = true;
  } else if (lower == "httponly") {
    cookie.httpOnly = true;
  }
}

}  // namespace

std::optional<SetCookie> ParseSetCookie(std::string_view line) {
  if (HasControl(line)) return std::nullopt;
  const auto [pair, attributes] = SplitAt(line, ';');
  const auto [rawName, rawValue] = SplitAt(pair, '=');
  if (!rawValue) return std::nullopt;
  SetCookie cookie;
  cookie.name = Trim(rawName);
  cookie.value = Trim(*rawValue);
  // A tab inside either could not be written to a cookie file's tab-separated line.
  if (cookie.name.empty() || cookie.name.size() + cookie.value.size() > kMaxNameAndValueBytes ||
      cookie.name.find('\t') != std::string::npos || cookie.value.find('\t') != std::string::npos) {
    return std::nullopt;
  }
  std::optional<std::string_view> rest = attributes;
  while (rest) {
    const auto [attribute, after] = SplitAt(*rest, ';');
    rest = after;
    const auto [name, value] = SplitAt(attribute, '=');
    ApplyAttribute(cookie, Trim(name), value ? Trim(*value) : std::string_view());
  }
  return cookie;
}

}  // namespace fetchling::cookies
