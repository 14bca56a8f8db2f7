#include "json/json_syntax.hpp"

#include <string>

#include "json/json_escape.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::json {
namespace {

// One pass over the text, without recursion: the containers still open are a stack of their
// closing characters, so any depth takes one byte each.
class SyntaxChecker {
 public:
  explicit SyntaxChecker(std::string_view text) : text(text) {}

  std::optional<SyntaxError> Run() {
    SkipBlanks();
    if (AtEnd()) return Fail(u"the text is empty");
    for (;;) {
      // A value is due here.
      const Step step = Value();
      if (step == Step::Failed) return failure;
      if (step == Step::Opened) {
        if (open.back() == '}' && !MemberName()) return failure;
        continue;
      }
      // Then the ends of the containers it completes, up to a comma before the next value.
      for (;;) {
        SkipBlanks();
        if (open.empty()) {
          if (!AtEnd()) return Fail(u"text after the end of the value");
          return std::nullopt;
        }
        const char closing = open.back();
        if (Peek() == closing) {
          ++at;
          open.pop_back();
          continue;
        }
        if (Peek() != ',') {
          return Fail(closing == ']' ? u"expected ',' or ']'" : u"expected ',' or '}'");
        }
        ++at;
        if (closing == '}' && !MemberName()) return failure;
        break;
      }
    }
  }

 private:
  enum class Step { Failed, Complete, Opened };

  bool AtEnd() const { return at >= text.size(); }
  char Peek() const { return AtEnd() ? '\0' : text[at]; }

  void SkipBlanks() {
    while (!AtEnd() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
      ++at;
    }
  }

  // A whole scalar or empty container, or the opening of one with something in it, which the
  // caller reads on.
  Step Value() {
    SkipBlanks();
    switch (Peek()) {
      case '{':
      case '[': {
        const char closing = Peek() == '{' ? '}' : ']';
        ++at;
        SkipBlanks();
        if (Peek() == closing) {
          ++at;
          return Step::Complete;
        }
        open.push_back(closing);
        return Step::Opened;
      }
      case '"':
        return Result(String());
      case 't':
        return Result(Word("true"));
      case 'f':
        return Result(Word("false"));
      case 'n':
        return Result(Word("null"));
      default:
        if (Peek() == '-' || text::IsAsciiDigit(Peek())) return Result(Number());
        FailAt(at, AtEnd() ? u"the text ends where a value should be" : u"expected a value");
        return Step::Failed;
    }
  }

  static Step Result(bool read) { return read ? Step::Complete : Step::Failed; }

  // A member's name and its colon; its value comes next.
  bool MemberName() {
    SkipBlanks();
    if (Peek() != '"') return FailAt(at, u"expected a member name in double quotes");
    if (!String()) return false;
    SkipBlanks();
    if (Peek() != ':') return FailAt(at, u"expected ':' after the member name");
    ++at;
    return true;
  }

  bool String() {
    const std::size_t start = at++;
    while (!AtEnd()) {
      const unsigned char c = static_cast<unsigned char>(text[at]);
      if (c == '"') {
        ++at;
        return true;
      }
      if (c < 0x20) return FailAt(at, u"a control character in a string must be escaped");
      if (c != '\\') {
        ++at;
        continue;
      }
      const Escape escape = ReadEscape(text, at);
      if (escape.fault != nullptr) return FailAt(at, escape.fault);
      at += escape.length;
    }
    return FailAt(start, u"the string that starts here does not end");
  }

  bool Word(std::string_view word) {
    if (text.substr(at, word.size()) != word) {
      return FailAt(at, u"expected a value (true, false and null are written in small letters)");
    }
    at += word.size();
    return true;
  }

  // -? (0 | [1-9][0-9]*) (.[0-9]+)? ([eE][+-]?[0-9]+)?
  bool Number() {
    const std::size_t start = at;
    if (Peek() == '-') ++at;
    if (Peek() == '0') {
      ++at;
    } else if (!Digits()) {
      return FailAt(start, u"a number is not written as JSON writes it");
    }
    if (Peek() == '.') {
      ++at;
      if (!Digits()) return FailAt(start, u"a number is not written as JSON writes it");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at;
      if (Peek() == '+' || Peek() == '-') ++at;
      if (!Digits()) return FailAt(start, u"a number is not written as JSON writes it");
    }
    return true;
  }

  bool Digits() {
    const std::size_t start = at;
    while (text::IsAsciiDigit(Peek())) ++at;
    return at > start;
  }

  std::optional<SyntaxError> Fail(const char16_t* reason) {
    FailAt(at, reason);
    return failure;
  }

  // Lines end with LF; a column counts characters, not the bytes of UTF-8.
  bool FailAt(std::size_t where, const char16_t* reason) {
    SyntaxError error;
    error.reason = reason;
    for (std::size_t i = 0; i < where && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++error.line;
        error.column = 1;
      } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        ++error.column;
      }
    }
    failure = error;
    return false;
  }

  std::string_view text;
  std::size_t at = 0;
  std::string open;
  std::optional<SyntaxError> failure;
};

}  // namespace

std::optional<SyntaxError> CheckJsonSyntax(std::string_view utf8) {
  return SyntaxChecker(utf8).Run();
}

}  // namespace fetchling::json
