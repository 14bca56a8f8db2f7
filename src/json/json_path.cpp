#include "json/json_path.hpp"

#include <algorithm>
#include <limits>

#include "json/json_escape.hpp"
#include "json/json_strings.hpp"

namespace fetchling::json {
namespace {

constexpr std::uint32_t kBeyondAnyArray = std::numeric_limits<std::uint32_t>::max();

class PathReader {
 public:
  explicit PathReader(std::u16string_view text) : text(text) {}

  std::variant<JsonPath, PathError> Run() {
    // A leading '[' is left to the loop, and an empty text skips both and returns a path with no
    // steps.
    if (!text.empty() && Peek() != u'[' && !Name(u"a path starts with a name or '['")) return error;
    while (!AtEnd()) {
      const char16_t c = Peek();
      if (c == u'.') {
        ++at;
        if (!Name(u"a name must follow '.'")) return error;
      } else if (c == u'[') {
        if (!Bracket()) return error;
      } else {
        // Names stop only at '.' and '['; this follows a ']'.
        Fail(at, u"expected '.' or '[' after ']'");
        return error;
      }
    }
    return path;
  }

 private:
  bool AtEnd() const { return at >= text.size(); }
  // The zero at the end matches no digit or punctuation, so callers can compare without testing
  // the end first.
  char16_t Peek() const { return AtEnd() ? u'\0' : text[at]; }

  bool Name(const char16_t* missing) {
    const std::size_t start = at;
    if (Peek() == u'"' || Peek() == u'\'') {
      return Fail(at, u"a name in quotes goes in brackets, as [\"a.b\"] or ['a.b']");
    }
    for (; !AtEnd() && Peek() != u'.' && Peek() != u'['; ++at) {
      if (Peek() == u']') return Fail(at, u"']' without its '['");
    }
    if (at == start) return Fail(at, missing);
    PathStep step;
    step.name = WellFormed(text.substr(start, at - start));
    path.steps.push_back(std::move(step));
    return true;
  }

  bool Bracket() {
    const std::size_t open = at++;
    if (AtEnd()) return Fail(open, u"this '[' is not closed");
    if (Peek() == u'"' || Peek() == u'\'') {
      if (!QuotedName()) return false;
    } else if (Peek() >= u'0' && Peek() <= u'9') {
      Index();
    } else {
      return Fail(at, u"brackets hold an index (0, 1, ...) or a name in quotes");
    }
    if (AtEnd()) return Fail(open, u"this '[' is not closed");
    if (Peek() != u']') return Fail(at, u"expected ']'");
    ++at;
    return true;
  }

  // In double quotes as JSON writes strings, or in single quotes (easier to type in a game's
  // string), where \' is a quote too.
  bool QuotedName() {
    const std::size_t open = at;
    const char16_t quote = text[at++];
    std::u16string name;
    for (;;) {
      if (AtEnd()) return Fail(open, u"this quote is not closed");
      const char16_t c = Peek();
      if (c == quote) break;
      if (c != u'\\') {
        name += c;
        ++at;
        continue;
      }
      if (quote == u'\'' && at + 1 < text.size() && text[at + 1] == quote) {
        name += quote;
        at += 2;
        continue;
      }
      const Escape escape = ReadEscape(text, at);
      if (escape.fault != nullptr) return Fail(at, escape.fault);
      AppendCodePoint(name, escape.codePoint);
      at += escape.length;
    }
    ++at;
    PathStep step;
    step.name = WellFormed(name);
    path.steps.push_back(std::move(step));
    return true;
  }

  void Index() {
    std::uint64_t value = 0;
    for (; Peek() >= u'0' && Peek() <= u'9'; ++at) {
      // Clamping after each digit keeps the product within 64 bits however many digits follow, and
      // the result always fits the 32-bit index.
      value = std::min<std::uint64_t>(value * 10 + (Peek() - u'0'), kBeyondAnyArray);
    }
    PathStep step;
    step.isIndex = true;
    step.index = static_cast<std::uint32_t>(value);
    path.steps.push_back(std::move(step));
  }

  bool Fail(std::size_t where, const char16_t* reason) {
    // `where` counts from 0 and the reported character from 1.
    error = PathError{where + 1, reason};
    return false;
  }

  std::u16string_view text;
  std::size_t at = 0;
  JsonPath path;
  PathError error;
};

}  // namespace

std::variant<JsonPath, PathError> ParseJsonPath(std::u16string_view path) {
  return PathReader(path).Run();
}

}  // namespace fetchling::json
