/*
 * Parses a multipart body with a state machine fed by arbitrary pieces, and reports each part's
 * size and hash without keeping its content. Take appends a piece to window_ and repeats Step
 * until the current state needs more bytes or an error is set; each reader erases what it has
 * consumed and picks the next state. The first error sticks: later bytes are dropped, and Finish
 * turns it into a 400. Finish also refuses a body that has not reached Done, so it has to come
 * after the last Take.
 */
#include "server/multipart_summary.hpp"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "server/lower_case.hpp"

namespace fetchling::testing {
namespace {

// Bounds the window while a part's headers are unfinished: with no blank line found and more than
// 16384 bytes waiting, the body is refused.
constexpr std::size_t kHeadLimit = 16 * 1024;
// The longest boundary that RFC 2046 allows, counted without the quotes.
constexpr std::size_t kLongestBoundary = 70;

// What is kept of a part. The optionals tell an absent value (null in the JSON) from an empty one,
// and also serve to detect a repeat. A part without content keeps size 0 and the starting hash.
struct Part {
  std::string name;
  std::optional<std::string> fileName;
  std::optional<std::string> type;
  std::uint64_t size = 0;
  std::uint64_t hash = kFnvStart;
};

// Strips spaces and tabs at both ends only: " a b" followed by a tab becomes "a b". Text that is
// all blanks gives an empty string.
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      // Falls under the backslash added just before, so a quote or backslash in a name cannot end
      // or alter the JSON string.
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      json += escape;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string JsonOrNull(const std::optional<std::string>& text) {
  return text ? JsonString(*text) : "null";
}

// The boundary of a "multipart/form-data; boundary=..." content type; nothing when it is not one.
std::optional<std::string> BoundaryOf(const std::string& contentType) {
  const std::size_t semicolon = contentType.find(';');
  if (semicolon == std::string::npos ||
      Lower(Trim(contentType.substr(0, semicolon))) != "multipart/form-data") {
    return std::nullopt;
  }
  // All that follows the first ';' is taken as the one boundary parameter. In "boundary=abc;
  // charset=x" the value is then "abc; charset=x", which the character check below refuses for its
  // ';'.
  const std::string parameter = Trim(contentType.substr(semicolon + 1));
  if (Lower(parameter.substr(0, 9)) != "boundary=") return std::nullopt;
  std::string boundary = parameter.substr(9);
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
    boundary = boundary.substr(1, boundary.size() - 2);
  }
  if (boundary.empty() || boundary.size() > kLongestBoundary) return std::nullopt;
  // None of the accepted characters is CR or LF, so the delimiter built from the boundary has a
  // line break only at its start.
  for (const char c : boundary) {
    if (!std::isalnum(static_cast<unsigned char>(c)) &&
        std::string("'()+_,-./:=? ").find(c) == std::string::npos) {
      return std::nullopt;
    }
  }
  return boundary;
}

// Reads `; key="value"` parameters of a Content-Disposition after "form-data"; an error text, or
// nothing.
std::optional<std::string> ReadDisposition(const std::string& value, Part& part) {
  if (Lower(value.substr(0, 9)) != "form-data") return "the disposition is not form-data";
  bool named = false;
  std::size_t at = 9;
  // In form-data; name="a" the ';' is at 9, the '=' at 15 and the closing quote at 18, so the
  // value has 18 - 15 - 2 = 1 character and the loop resumes at 19, the end. A backslash escapes
  // nothing: the next quote ends the value, and whatever follows it has to be a ';'.
  while (at < value.size()) {
    if (value[at] != ';') return "a disposition parameter does not follow a ';'";
    ++at;
    while (at < value.size() && value[at] == ' ') ++at;
    const std::size_t equals = value.find('=', at);
    if (equals == std::string::npos) return "a disposition parameter has no '='";
    const std::string key = Lower(value.substr(at, equals - at));
    if (equals + 1 >= value.size() || value[equals + 1] != '"') {
      return "the disposition parameter " + key + " is not quoted";
    }
    const std::size_t close = value.find('"', equals + 2);
    if (close == std::string::npos) return "the disposition parameter " + key + " is not closed";
    const std::string quoted = value.substr(equals + 2, close - equals - 2);
    if (key == "name" && !named) {
      named = true;
      part.name = quoted;
    } else if (key == "filename" && !part.fileName) {
      part.fileName = quoted;
    } else {
      return "the disposition parameter " + key + " is unknown or repeated";
    }
    at = close + 1;
  }
  if (!named) return "a part has no name";
  return std::nullopt;
}

class Summary final : public BodySink {
 public:
  explicit Summary(std::optional<std::string> boundary) {
    if (!boundary) {
      Fail("the content type is not multipart/form-data with a boundary");
      return;
    }
    // The opening line has no line break before it, whereas every later delimiter includes the CR
    // LF that precedes it, so that those two bytes are not counted as the part's content.
    first_ = "--" + *boundary + "\r\n";
    delimiter_ = "\r\n--" + *boundary;
  }

  void Take(const char* bytes, std::size_t count) override {
    bytes_ += count;
    if (error_) return;
    window_.append(bytes, count);
    while (!error_ && Step()) {
    }
  }

  Reply Finish(const ReceivedRequest&) override {
    if (!error_ && state_ != State::Done) Fail("the body ends before the closing delimiter");
    Reply reply;
    if (error_) {
      reply.status = 400;
      reply.body = "multipart: " + *error_ + "\n";
      return reply;
    }
    reply.contentType = "application/json";
    reply.body = "{\"bytes\": " + std::to_string(bytes_) + ", \"parts\": [";
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      const Part& part = parts_[i];
      char hash[17];
      std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(part.hash));
      reply.body += std::string(i ? ", " : "") + "{\"name\": " + JsonString(part.name) +
                    ", \"filename\": " + JsonOrNull(part.fileName) +
                    ", \"type\": " + JsonOrNull(part.type) +
                    ", \"size\": " + std::to_string(part.size) + ", \"fnv1a64\": \"" + hash + "\"}";
    }
    reply.body += "]}";
    return reply;
  }

 private:
  // First leads to Head, then Content, then AfterDelimiter, which goes back to Head for another
  // part or on to Closing and Done.
  enum class State { First, Head, Content, AfterDelimiter, Closing, Done };

  void Fail(std::string why) {
    // Keeps the earliest reason, the one nearest to where the body went wrong.
    if (!error_) error_ = std::move(why);
  }

  // One step on the window; false when it needs more bytes.
  bool Step() {
    switch (state_) {
      case State::First:
        return ReadFirst();
      case State::Head:
        return ReadHead();
      case State::Content:
        return ReadContent();
      case State::AfterDelimiter:
        return ReadAfterDelimiter();
      case State::Closing:
        return ReadClosing();
      case State::Done:
        if (!window_.empty()) Fail("bytes follow the closing delimiter");
        return false;
    }
    return false;
  }

  bool ReadFirst() {
    // Compares what has arrived so far, so a wrong start fails without waiting for the full line:
    // "--x" is refused at once when "--b" is expected.
    if (window_.size() < first_.size()) {
      if (first_.compare(0, window_.size(), window_) != 0)
        Fail("the body does not start with --boundary CR LF");
      return false;
    }
    if (window_.compare(0, first_.size(), first_) != 0) {
      Fail("the body does not start with --boundary CR LF");
      return false;
    }
    window_.erase(0, first_.size());
    state_ = State::Head;
    return true;
  }

  bool ReadHead() {
    const std::size_t end = window_.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (window_.size() > kHeadLimit) Fail("a part's headers are longer than 16 KiB");
      return false;
    }
    Part part;
    bool disposed = false;
    std::size_t at = 0;
    // Keeps the CR LF of the last header line but not the blank line, so each line in head ends
    // with CR LF and the search in the loop always finds one.
    const std::string head = window_.substr(0, end + 2);
    while (at < head.size()) {
      const std::size_t lineEnd = head.find("\r\n", at);
      const std::string line = head.substr(at, lineEnd - at);
      at = lineEnd + 2;
      if (line.find_first_of("\r\n") != std::string::npos) {
        Fail("a header line holds a bare CR or LF");
        return false;
      }
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) {
        Fail("a header line has no ':'");
        return false;
      }
      const std::string name = Lower(line.substr(0, colon));
      const std::string value = Trim(line.substr(colon + 1));
      if (name == "content-disposition" && !disposed) {
        disposed = true;
        if (const auto why = ReadDisposition(value, part)) {
          Fail(*why);
          return false;
        }
      } else if (name == "content-type" && !part.type) {
        // An empty value still sets the optional, so a second Content-Type is caught as a repeat
        // even then.
        part.type = value;
      } else {
        Fail("the header " + name + " is unknown or repeated in a part");
        return false;
      }
    }
    if (!disposed) {
      Fail("a part has no Content-Disposition");
      return false;
    }
    // Added only once its headers are accepted; ReadContent relies on parts_ having this part at
    // its back.
    parts_.push_back(std::move(part));
    window_.erase(0, end + 4);
    state_ = State::Content;
    return true;
  }

  bool ReadContent() {
    Part& part = parts_.back();
    const std::size_t found = window_.find(delimiter_);
    // Short of a delimiter, all but what could be its start is content.
    const std::size_t content = found != std::string::npos ? found
                                : window_.size() < delimiter_.size()
                                    ? 0
                                    : window_.size() - (delimiter_.size() - 1);
    // With boundary "b" the delimiter has 5 bytes, so from a window of 12 without one, 8 are
    // hashed and 4 stay, enough to recognise a delimiter split between pieces. The hash continues
    // from its last value, so the way the body was cut does not change it.
    part.hash = Fnv1a64(part.hash, window_.data(), content);
    part.size += content;
    window_.erase(0, content);
    if (found == std::string::npos) return false;
    window_.erase(0, delimiter_.size());
    state_ = State::AfterDelimiter;
    return true;
  }

  bool ReadAfterDelimiter() {
    // These two bytes may arrive in separate pieces, so nothing is consumed until both are there.
    // Blanks after the delimiter are refused like any other text.
    if (window_.size() < 2) return false;
    const std::string next = window_.substr(0, 2);
    window_.erase(0, 2);
    if (next == "\r\n") {
      state_ = State::Head;
    } else if (next == "--") {
      state_ = State::Closing;
    } else {
      Fail("a delimiter is followed by neither CR LF nor --");
      return false;
    }
    return true;
  }

  bool ReadClosing() {
    if (window_.size() < 2) return false;
    if (window_.compare(0, 2, "\r\n") != 0) {
      Fail("the closing delimiter does not end with CR LF");
      return false;
    }
    window_.erase(0, 2);
    state_ = State::Done;
    // True makes Step run once more in Done, which catches bytes that came after the end in the
    // same piece.
    return true;
  }

  std::string first_;
  std::string delimiter_;
  // Bytes taken and not yet read; at most a piece and a delimiter, or a part's headers.
  std::string window_;
  State state_ = State::First;
  std::vector<Part> parts_;
  std::uint64_t bytes_ = 0;
  std::optional<std::string> error_;
};

}  // namespace

std::uint64_t Fnv1a64(std::uint64_t hash, const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // The xor before the multiplication is what makes this FNV-1a rather than FNV-1. Without the
    // cast, a negative char would be sign-extended and flip the upper bits too. The product wraps
    // modulo 2^64, as the hash intends.
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::unique_ptr<BodySink> MultipartSummary(const ReceivedRequest& head) {
  const auto type = head.headers.find("content-type");
  // A missing or unusable content type still yields a sink, which takes the body and answers 400
  // in Finish.
  return std::make_unique<Summary>(type == head.headers.end() ? std::nullopt
                                                              : BoundaryOf(type->second));
}

}  // namespace fetchling::testing
