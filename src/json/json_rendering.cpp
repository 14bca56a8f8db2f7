#include "json/json_rendering.hpp"

#include <vector>

#include "json/json_quote.hpp"

namespace fetchling::json {
namespace {

// A compact text is written without recursion: a document nested a million deep takes memory,
// not stack.
class CompactWriter {
 public:
  CompactWriter(const ParsedJson& document, std::u16string& out) : document(document), out(out) {}

  void Run(const JsonNode& top) {
    Value(top);
    while (!open.empty()) {
      Open& last = open.back();
      if (last.next == last.end) {
        out += last.object ? u'}' : u']';
        open.pop_back();
        continue;
      }
      if (last.next != document.Children(*last.container)) out += u',';
      if (last.object) {
        String(*last.next++);
        out += u':';
      }
      Value(*last.next++);
    }
  }

 private:
  struct Open {
    const JsonNode* container;
    const JsonNode* next;
    const JsonNode* end;
    bool object;
  };

  // A scalar, or the opening of a container, whose children come next.
  void Value(const JsonNode& value) {
    switch (value.Kind()) {
      case JsonKind::Array:
      case JsonKind::Object: {
        const bool object = value.Kind() == JsonKind::Object;
        out += object ? u'{' : u'[';
        const JsonNode* first = document.Children(value);
        open.push_back({&value, first, first + (object ? 2 : 1) * value.Size(), object});
        break;
      }
      case JsonKind::String:
        String(value);
        break;
      case JsonKind::Number:
        out += document.Written(value);
        break;
      case JsonKind::True:
        out += u"true";
        break;
      case JsonKind::False:
        out += u"false";
        break;
      case JsonKind::Null:
        out += u"null";
        break;
    }
  }

  void String(const JsonNode& string) {
    // Without escapes or halves of pairs, the text between the quotes needs none: it holds no
    // quote, backslash or control character.
    if (!string.Escaped()) {
      out += u'"';
      out += document.Written(string);
      out += u'"';
      return;
    }
    scratch.clear();
    document.AppendString(scratch, string);
    AppendQuoted(out, std::u16string_view(scratch));
  }

  const ParsedJson& document;
  std::u16string& out;
  std::u16string scratch;
  std::vector<Open> open;
};

}  // namespace

std::u16string ValueText(const ParsedJson& document, const JsonNode& value) {
  std::u16string out;
  if (value.Kind() == JsonKind::String) {
    document.AppendString(out, value);
  } else if (value.Kind() != JsonKind::Null) {
    CompactWriter(document, out).Run(value);
  }
  return out;
}

}  // namespace fetchling::json
