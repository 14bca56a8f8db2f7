// URL encoding, decoding, string replace and JSON quoting for the game.
#include <optional>

#include "json/json_quote.hpp"
#include "object/run_object.hpp"
#include "text/url_encoding.hpp"

namespace fetchling::object {

// The game receives a text built in a local string, handed over through the host bridge like the
// other results here.
HostText RunObject::UrlEncodeText(const char16_t* text) {
  return hostBridge.ReturnString(text::UrlEncode(text));
}

HostText RunObject::UrlDecodeText(const char16_t* text) {
  // Text that is not valid gives no value at all, so valid text that decodes to nothing still
  // returns an empty result.
  const std::optional<std::u16string> decoded = text::UrlDecode(text);
  if (!decoded) {
    // Only queued here: Handle raises the error later, while the expression returns its marker at
    // once.
    ReportError(u"The URL-encoded text is not valid, and cannot be decoded.",
                u"URL-decoding some encoded text");
    return hostBridge.ReturnString(u"<error>");
  }
  return hostBridge.ReturnString(*decoded);
}

HostText RunObject::StringReplace(const char16_t* text, const char16_t* from, const char16_t* to) {
  const std::optional<std::u16string> replaced = text::StringReplace(text, from, to);
  if (!replaced) {
    ReportError(u"Replace From was blank; what is the extension meant to replace?.",
                u"String replace");
    return hostBridge.ReturnString(u"<error>");
  }
  return hostBridge.ReturnString(*replaced);
}

HostText RunObject::JsonQuote(const char16_t* text) {
  std::u16string quoted;
  // Appends, so `quoted` starts empty; the view ends at the first null character.
  json::AppendQuoted(quoted, std::u16string_view(text));
  return hostBridge.ReturnString(quoted);
}

}  // namespace fetchling::object
