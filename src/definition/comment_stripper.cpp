/*
 * Copies the text character by character, leaves out comments that stand outside quoted strings,
 * and replaces the caller's text only when the whole pass succeeds. The flags inString and inBlock
 * carry the state from one character to the next. Line feeds inside comments are copied too, so
 * the line count of the result equals that of the input.
 */
#include "definition/comment_stripper.hpp"

#include <cstdio>

namespace fetchling::definition {
namespace {

std::string Format(const char* pattern, int line, std::size_t offset) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, pattern, line, static_cast<int>(offset));
  return buffer;
}

}  // namespace

bool StripJsonComments(std::string& text, std::string& error) {
  const std::size_t length = text.size();
  std::string out;
  out.reserve(length);
  int line = 0;
  bool inString = false;
  bool inBlock = false;
  std::size_t blockStart = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    // Line feeds survive everywhere so that later messages keep their line numbers.
    if (c == '\n') {
      out += '\n';
      ++line;
      continue;
    }
    if (inBlock) {
      if (c == '*' && i + 1 < length && text[i + 1] == '/') {
        inBlock = false;
        ++i;
      }
      continue;
    }
    out += c;
    if (c == '"') {
      if (i == 0 || text[i - 1] != '\\') inString = !inString;
    } else if (c == '/' && !inString && i + 1 < length) {
      if (text[i + 1] == '/') {
        const std::size_t lineEnd = text.find('\n', i + 2);
        if (lineEnd == std::string::npos) {
          error =
              Format("Line %d, char %d: Opened // comment but no newline encountered.", line, i);
          return false;
        }
        // The first slash is already in `out` and is overwritten here: "a//b" and its line feed
        // become "a", a carriage return and a line feed.
        out.back() = '\r';
        out += '\n';
        ++line;
        // Leaves `i` on the line feed, which the loop then steps over, so it is neither copied nor
        // counted twice.
        i = lineEnd;
      } else if (text[i + 1] == '*') {
        // The asterisk is looked at again inside the comment: "/*/" is a whole comment.
        out.pop_back();
        inBlock = true;
        blockStart = i;
      }
    }
  }
  if (inBlock) {
    error = Format("Line %d, char %d: Opened /* */ comment without closing it.", line, blockStart);
    return false;
  }
  text = std::move(out);
  return true;
}

}  // namespace fetchling::definition
