#include "cookies/cookie_file.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "text/ascii_case.hpp"

namespace fetchling::cookies {
namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

const char* Flag(bool on) {
  return on ? "TRUE" : "FALSE";
}

std::optional<bool> ReadFlag(std::string_view field) {
  const std::string upper = text::UpperAscii(field);
  if (upper == "TRUE") return true;
  if (upper == "FALSE") return false;
  return std::nullopt;
}

std::optional<std::int64_t> ReadExpiry(std::string_view field) {
  if (field.empty() || field.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return std::min(value, kLatestExpiry);
}

constexpr std::size_t kFields = 7;

// The tab-separated fields of `line`; nothing unless there are exactly seven.
std::optional<std::array<std::string_view, kFields>> Fields(std::string_view line) {
  std::array<std::string_view, kFields> fields;
  for (std::size_t i = 0; i < kFields; ++i) {
    const std::size_t tab = line.find('\t');
    if ((tab == std::string_view::npos) != (i == kFields - 1)) return std::nullopt;
    fields[i] = line.substr(0, tab);
    if (tab != std::string_view::npos) line.remove_prefix(tab + 1);
  }
  return fields;
}

// The cookie of one line that is not a comment, or why it is not one.
std::variant<Cookie, std::string> ReadLine(std::string_view line) {
  const bool httpOnly = line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix;
  if (httpOnly) line.remove_prefix(kHttpOnlyPrefix.size());
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      return std::string("it holds a control character");
    }
  }
  const auto fields = Fields(line);
  if (!fields) return std::string("it does not have 7 fields separated by tabs");
  const auto& [domain, subdomains, path, secure, expiry, name, value] = *fields;
  Cookie cookie;
  cookie.httpOnly = httpOnly;
  cookie.domain = text::LowerAscii(domain.substr(0, 1) == "." ? domain.substr(1) : domain);
  if (cookie.domain.empty() || cookie.domain.front() == '.') {
    return std::string("the domain is not a host's name");
  }
  const std::optional<bool> includesSubdomains = ReadFlag(subdomains);
  const std::optional<bool> secureOnly = ReadFlag(secure);
  if (!includesSubdomains || !secureOnly) {
    return std::string("the second and fourth fields must be TRUE or FALSE");
  }
  cookie.hostOnly = !*includesSubdomains;
  cookie.secure = *secureOnly;
  if (path.empty() || path.front() != '/') return std::string("the path must start with /");
  cookie.path = path;
  const std::optional<std::int64_t> expires = ReadExpiry(expiry);
  if (!expires) return std::string("the expiry must be a number of seconds");
  if (*expires != 0) cookie.expires = expires;
  if (name.empty()) return std::string("the name is empty");
  if (name.size() + value.size() > kMaxNameAndValueBytes || domain.size() > kMaxAttributeBytes ||
      path.size() > kMaxAttributeBytes) {
    return std::string("the cookie is too large");
  }
  cookie.name = name;
  cookie.value = value;
  return cookie;
}

}  // namespace

std::string WriteCookieFile(const std::vector<Cookie>& cookies) {
  std::string text =
      "# Netscape HTTP Cookie File\n"
      "# Written by Fetchling: domain, subdomains, path, secure, expiry, name, value.\n\n";
  for (const Cookie& cookie : cookies) {
    if (cookie.httpOnly) text += kHttpOnlyPrefix;
    text += (cookie.hostOnly ? "" : ".") + cookie.domain + '\t' + Flag(!cookie.hostOnly) + '\t' +
            cookie.path + '\t' + Flag(cookie.secure) + '\t' +
            std::to_string(cookie.expires ? *cookie.expires : 0) + '\t' + cookie.name + '\t' +
            cookie.value + '\n';
  }
  return text;
}

std::variant<std::vector<Cookie>, CookieFileError> ReadCookieFile(std::string_view text) {
  std::vector<Cookie> cookies;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool comment = !line.empty() && line.front() == '#' &&
                         line.substr(0, kHttpOnlyPrefix.size()) != kHttpOnlyPrefix;
    if (line.empty() || comment) continue;
    std::variant<Cookie, std::string> read = ReadLine(line);
    if (auto* reason = std::get_if<std::string>(&read)) {
      return CookieFileError{number, std::move(*reason)};
    }
    cookies.push_back(std::move(std::get<Cookie>(read)));
  }
  return cookies;
}

}  // namespace fetchling::cookies
