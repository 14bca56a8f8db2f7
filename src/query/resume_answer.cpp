#include "query/resume_answer.hpp"

#include <cstdlib>

#include "query/response_chain.hpp"

namespace fetchling::query {
namespace {

constexpr std::uint16_t kPartialContent = 206;
constexpr std::uint16_t kRangeNotSatisfiable = 416;

// A whole number at the front of `text`, and the text after it; nothing when there is none.
std::optional<std::uint64_t> LeadingNumber(std::string_view& text) {
  std::uint64_t value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits > 19) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

struct ContentRange {
  std::optional<std::uint64_t> first;  // nothing in "bytes */total"
  std::uint64_t last = 0;
  std::optional<std::uint64_t> total;  // nothing in "bytes first-last/*"
};

// "bytes first-last/total" or "bytes */total"; nothing when the header is absent or unreadable.
std::optional<ContentRange> ReadContentRange(const web::http::http_headers& headers) {
  const auto found = headers.find(web::http::header_names::content_range);
  if (found == headers.end()) return std::nullopt;
  const std::string value = utility::conversions::to_utf8string(found->second);
  std::string_view text = value;
  constexpr std::string_view kUnit = "bytes ";
  if (text.substr(0, kUnit.size()) != kUnit) return std::nullopt;
  text.remove_prefix(kUnit.size());
  ContentRange range;
  if (!text.empty() && text.front() == '*') {
    text.remove_prefix(1);
  } else {
    range.first = LeadingNumber(text);
    if (!range.first || text.empty() || text.front() != '-') return std::nullopt;
    text.remove_prefix(1);
    const std::optional<std::uint64_t> last = LeadingNumber(text);
    if (!last || *last < *range.first) return std::nullopt;
    range.last = *last;
  }
  if (text.empty() || text.front() != '/') return std::nullopt;
  text.remove_prefix(1);
  if (text != "*") {
    range.total = LeadingNumber(text);
    if (!range.total || !text.empty()) return std::nullopt;
  }
  return range;
}

ResumeAnswer Refused(std::u16string problem, bool dropPart = false) {
  ResumeAnswer answer;
  answer.problem = std::move(problem);
  answer.dropPart = dropPart;
  return answer;
}

}  // namespace

ResumeAnswer ReadResumeAnswer(std::uint16_t status, std::u16string_view reason,
                              const web::http::http_headers& headers, std::uint64_t partBytes) {
  if (partBytes > 0 && status == kPartialContent) {
    // Checked before a byte is placed: the rest, from the part's end to the file's.
    const std::optional<ContentRange> range = ReadContentRange(headers);
    if (!range || range->first != partBytes || (range->total && range->last + 1 != *range->total)) {
      return Refused(
          u"The server sent another part of the file than the rest that was asked for; the "
          u"partial file was kept.");
    }
    // The body must be exactly that range: a body framed otherwise could end anywhere.
    const std::uint64_t length = range->last - partBytes + 1;
    if (!headers.has(web::http::header_names::content_length) ||
        headers.content_length() != length) {
      return Refused(
          u"The server's partial answer is not as long as the range it names; the partial file "
          u"was kept.");
    }
    return ResumeAnswer{PartPlacement::Append, partBytes, std::nullopt, false};
  }
  if (partBytes > 0 && status == kRangeNotSatisfiable) {
    // Nothing lies beyond the part: it is the whole file, when the server says so.
    const std::optional<ContentRange> range = ReadContentRange(headers);
    if (!range || !range->total || range->first) {
      return Refused(
          u"The server refused the rest of the file without naming the file's size; the partial "
          u"file was kept.");
    }
    if (*range->total != partBytes) {
      return Refused(
          u"The partial file of the download does not match the file on the server; it was "
          u"deleted, so that the next download starts over.",
          true);
    }
    return ResumeAnswer{PartPlacement::Complete, partBytes, std::nullopt, false};
  }
  // A server that ignores the range sends the whole file: it replaces the part.
  if (status >= 200 && status <= 299 && status != kPartialContent) {
    return ResumeAnswer{PartPlacement::Restart, 0, std::nullopt, false};
  }
  // Nothing else is a body the part file should hold.
  ResumeAnswer refused = Refused(ServerAnsweredText(status, reason));
  refused.byStatus = true;
  return refused;
}

}  // namespace fetchling::query
