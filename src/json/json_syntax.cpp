#include "json/json_syntax.hpp"

#include "json/json_escape.hpp"
#include "text/ascii_case.hpp"
#include "text/utf.hpp"

namespace fetchling::json {
namespace {

// One pass over the text, without recursion: the containers still open are a stack, so any depth
// takes a few bytes each.
class SyntaxChecker {
 public:
  explicit SyntaxChecker(std::u16string_view text) : text(text) {}

  std::variant<JsonShape, SyntaxError> Run() {
    SkipBlanks();
    if (AtEnd()) return Fail(u"the text is empty");
    for (;;) {
      // A value is due here.
      if (!open.empty()) ++open.back().count;
      const Step step = Value();
      if (step == Step::Failed) return *failure;
      if (step == Step::Opened) {
        if (open.back().closing == u'}' && !MemberName()) return *failure;
        continue;
      }
      // Then the ends of the containers it completes, up to a comma before the next value.
      for (;;) {
        SkipBlanks();
        if (open.empty()) {
          if (!AtEnd()) return Fail(u"text after the end of the value");
          return std::move(shape);
        }
        const char16_t closing = open.back().closing;
        if (Peek() == closing) {
          ++at;
          shape.counts[open.back().index] = open.back().count;
          open.pop_back();
          continue;
        }
        if (Peek() != u',') {
          return Fail(closing == u']' ? u"expected ',' or ']'" : u"expected ',' or '}'");
        }
        ++at;
        if (closing == u'}' && !MemberName()) return *failure;
        break;
      }
    }
  }

 private:
  enum class Step { Failed, Complete, Opened };

  // A container still open: its closing character, its place among the counts, and the values
  // it has so far.
  struct Open {
    char16_t closing;
    std::uint32_t count;
    std::size_t index;
  };

  bool AtEnd() const { return at >= text.size(); }
  char16_t Peek() const { return AtEnd() ? u'\0' : text[at]; }

  void SkipBlanks() {
    while (!AtEnd() &&
           (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n' || text[at] == u'\r')) {
      ++at;
    }
  }

  // A whole scalar or empty container, or the opening of one with something in it, which the
  // caller reads on.
  Step Value() {
    SkipBlanks();
    ++shape.values;
    switch (Peek()) {
      case u'{':
      case u'[': {
        const char16_t closing = Peek() == u'{' ? u'}' : u']';
        ++at;
        shape.counts.push_back(0);
        SkipBlanks();
        if (Peek() == closing) {
          ++at;
          return Step::Complete;
        }
        open.push_back({closing, 0, shape.counts.size() - 1});
        return Step::Opened;
      }
      case u'"':
        return Result(String());
      case u't':
        return Result(Word(u"true"));
      case u'f':
        return Result(Word(u"false"));
      case u'n':
        return Result(Word(u"null"));
      default:
        if (Peek() == u'-' || text::IsAsciiDigit(Peek())) return Result(Number());
        FailAt(at, AtEnd() ? u"the text ends where a value should be" : u"expected a value");
        return Step::Failed;
    }
  }

  static Step Result(bool read) { return read ? Step::Complete : Step::Failed; }

  // A member's name and its colon; its value comes next.
  bool MemberName() {
    SkipBlanks();
    ++shape.names;
    if (Peek() != u'"') return FailAt(at, u"expected a member name in double quotes");
    if (!String()) return false;
    SkipBlanks();
    if (Peek() != u':') return FailAt(at, u"expected ':' after the member name");
    ++at;
    return true;
  }

  bool String() {
    const std::size_t start = at++;
    while (!AtEnd()) {
      const char16_t c = text[at];
      if (c == u'"') {
        ++at;
        return true;
      }
      if (c < 0x20) return FailAt(at, u"a control character in a string must be escaped");
      if (c != u'\\') {
        ++at;
        continue;
      }
      const Escape escape = ReadEscape(text, at);
      if (escape.fault != nullptr) return FailAt(at, escape.fault);
      at += escape.length;
    }
    return FailAt(start, u"the string that starts here does not end");
  }

  bool Word(std::u16string_view word) {
    if (text.substr(at, word.size()) != word) {
      return FailAt(at, u"expected a value (true, false and null are written in small letters)");
    }
    at += word.size();
    return true;
  }

  // -? (0 | [1-9][0-9]*) (.[0-9]+)? ([eE][+-]?[0-9]+)?
  bool Number() {
    const std::size_t start = at;
    if (Peek() == u'-') ++at;
    if (Peek() == u'0') {
      ++at;
    } else if (!Digits()) {
      return FailAt(start, u"a number is not written as JSON writes it");
    }
    if (Peek() == u'.') {
      ++at;
      if (!Digits()) return FailAt(start, u"a number is not written as JSON writes it");
    }
    if (Peek() == u'e' || Peek() == u'E') {
      ++at;
      if (Peek() == u'+' || Peek() == u'-') ++at;
      if (!Digits()) return FailAt(start, u"a number is not written as JSON writes it");
    }
    return true;
  }

  bool Digits() {
    const std::size_t start = at;
    while (text::IsAsciiDigit(Peek())) ++at;
    return at > start;
  }

  SyntaxError Fail(const char16_t* reason) {
    FailAt(at, reason);
    return *failure;
  }

  // Lines end with LF; a column counts characters: the low half of a surrogate pair is none.
  bool FailAt(std::size_t where, const char16_t* reason) {
    SyntaxError error;
    error.reason = reason;
    for (std::size_t i = 0; i < where && i < text.size(); ++i) {
      if (text[i] == u'\n') {
        ++error.line;
        error.column = 1;
      } else if (!text::IsLowSurrogate(text[i]) || i == 0 || !text::IsHighSurrogate(text[i - 1])) {
        ++error.column;
      }
    }
    failure = error;
    return false;
  }

  std::u16string_view text;
  std::size_t at = 0;
  std::vector<Open> open;
  JsonShape shape;
  std::optional<SyntaxError> failure;
};

}  // namespace

std::variant<JsonShape, SyntaxError> ReadJsonShape(std::u16string_view text) {
  return SyntaxChecker(text).Run();
}

std::optional<SyntaxError> CheckJsonSyntax(std::u16string_view text) {
  auto read = ReadJsonShape(text);
  if (auto* error = std::get_if<SyntaxError>(&read)) return *error;
  return std::nullopt;
}

}  // namespace fetchling::json
