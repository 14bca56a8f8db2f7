/*
 * Takes a request target apart into path and query values, and turns a request into the echo text
 * and back. FormatEcho writes the method and target, the header lines, a blank line and the body;
 * ParseEcho relies on exactly that layout and throws std::invalid_argument when it is broken.
 */
#include "server/received_request.hpp"

#include <stdexcept>

namespace fetchling::testing {

// Without a '?' find gives npos, and substr then returns the whole target.
std::string ReceivedRequest::Path() const {
  return target.substr(0, target.find('?'));
}

// The first match wins and the value stays percent-encoded. For "/x?a=1&b", "a" gives "1", "b"
// gives an empty string and "c" gives nullopt.
std::optional<std::string> ReceivedRequest::QueryValue(const std::string& name) const {
  const std::size_t question = target.find('?');
  if (question == std::string::npos) return std::nullopt;
  std::size_t start = question + 1;
  while (start <= target.size()) {
    std::size_t end = target.find('&', start);
    if (end == std::string::npos) end = target.size();
    const std::string pair = target.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    if (pair.substr(0, equals) == name) {
      return equals == std::string::npos ? std::string() : pair.substr(equals + 1);
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::string FormatEcho(const ReceivedRequest& request) {
  std::string text = request.method + ' ' + request.target + '\n';
  for (const auto& [name, value] : request.headers) text += name + ": " + value + '\n';
  text += '\n';
  text += request.body;
  return text;
}

ReceivedRequest ParseEcho(const std::string& text) {
  const auto fail = [](const std::string& why) {
    throw std::invalid_argument("not an echo (" + why + ")");
  };
  ReceivedRequest request;
  std::size_t lineEnd = text.find('\n');
  if (lineEnd == std::string::npos) fail("no first line");
  const std::size_t space = text.find(' ');
  // The second test keeps a blank in a later line from being taken for the one after the method.
  if (space == std::string::npos || space > lineEnd) fail("no target");
  request.method = text.substr(0, space);
  request.target = text.substr(space + 1, lineEnd - space - 1);
  std::size_t start = lineEnd + 1;
  for (;;) {
    lineEnd = text.find('\n', start);
    if (lineEnd == std::string::npos) fail("no blank line after the headers");
    if (lineEnd == start) break;
    const std::string line = text.substr(start, lineEnd - start);
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) fail("header line without ': '");
    // Splits at the first ": ", so a value may contain another; a repeated name keeps its last
    // value.
    request.headers[line.substr(0, colon)] = line.substr(colon + 2);
    start = lineEnd + 1;
  }
  request.body = text.substr(lineEnd + 1);
  return request;
}

}  // namespace fetchling::testing
