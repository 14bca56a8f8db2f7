/*
 * Counts the requests for a target and picks the answer from that count and the query: a failure
 * of the chosen kind while the count is within the limit, then a short text or a generated file.
 * The responder owns the counts through a shared pointer, and everything else is worked out afresh
 * from the request. The "cut" failure builds the successful answer too, and then has it broken off
 * halfway.
 */
#include "server/failing_route.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/deterministic_bytes.hpp"

namespace fetchling::testing {
namespace {

// Bodies are made whole in memory here: a route for small files.
constexpr std::uint64_t kLargestBody = 64 * 1024 * 1024;

// The whole text has to be decimal digits that fit 64 bits: an empty text, "12x", "-1" or an
// overflowing number gives nullopt.
std::optional<std::uint64_t> Number(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

// A malformed value counts the same as a missing one, so "fail=abc" behaves like the default of 1.
std::uint64_t NumberIn(const ReceivedRequest& request, const char* name, std::uint64_t fallback) {
  const std::optional<std::string> text = request.QueryValue(name);
  return text ? Number(*text).value_or(fallback) : fallback;
}

// %XX sequences decoded, so that a date's blanks can be in the address.
std::string PercentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    unsigned value = 0;
    // Both digits must exist and be hexadecimal: "%20" becomes a blank, while "%zz" or a "%2" at
    // the end is kept as written.
    if (text[at] == '%' && at + 2 < text.size() &&
        std::from_chars(text.data() + at + 1, text.data() + at + 3, value, 16).ptr ==
            text.data() + at + 3) {
      decoded += static_cast<char>(value);
      at += 2;
    } else {
      decoded += text[at];
    }
  }
  return decoded;
}

Reply Refusal(const std::string& why) {
  Reply reply;
  reply.status = 400;
  reply.body = "/flaky: " + why + "\n";
  return reply;
}

// The answer once the failures are over: the file, or the part of it a range asks for.
Reply Success(const ReceivedRequest& request, std::uint64_t ordinal) {
  Reply reply;
  if (!request.QueryValue("n")) {
    reply.body = "ok on request " + std::to_string(ordinal) + "\n";
    return reply;
  }
  const std::uint64_t size = std::min(NumberIn(request, "n", 0), kLargestBody);
  const std::uint64_t seed = NumberIn(request, "seed", 0);
  reply.contentType = "application/octet-stream";
  std::uint64_t from = 0;
  const auto range = request.headers.find("range");
  // Only the open-ended form is honoured; another form gets the whole file with 200. For
  // "bytes=100-", ten characters long, substr(6, 3) leaves "100".
  if (range != request.headers.end() && range->second.rfind("bytes=", 0) == 0 &&
      range->second.back() == '-') {
    from = Number(range->second.substr(6, range->second.size() - 7)).value_or(0);
    const std::string total = std::to_string(size);
    // This also catches an empty file, so size - 1 below cannot wrap around. With n=10, "bytes=4-"
    // yields "bytes 4-9/10" and six bytes.
    if (from >= size) {
      reply.status = 416;
      reply.extraHeaders = {{"Content-Range", "bytes */" + total}};
      return reply;
    }
    reply.status = 206;
    reply.extraHeaders = {{"Content-Range", "bytes " + std::to_string(from) + "-" +
                                                std::to_string(size - 1) + "/" + total}};
  }
  reply.body = DeterministicBytes(seed, from, size - from);
  // Always the same file: a resumed download may ask whether it changed.
  reply.extraHeaders.emplace_back(
      "ETag", "\"flaky-" + std::to_string(size) + "-" + std::to_string(seed) + "\"");
  return reply;
}

}  // namespace

Responder FailingRoute() {
  struct Counts {
    std::mutex mutex;
    std::map<std::string, std::uint64_t> byTarget;
  };
  // Copies of the returned std::function share this one object, so they go on with the same
  // counts.
  const auto counts = std::make_shared<Counts>();
  return [counts](const ReceivedRequest& request) {
    std::uint64_t ordinal = 0;
    {
      // Route functions may run on two I/O threads at once; the lock covers the counting only, and
      // the reply is built outside it.
      std::lock_guard<std::mutex> guard(counts->mutex);
      ordinal = ++counts->byTarget[request.target];
    }
    const std::uint64_t failures = NumberIn(request, "fail", 1);
    // Ordinals start at 1: with fail=2 requests 1 and 2 fail and the third succeeds, and fail=0
    // never fails.
    if (ordinal > failures) return Success(request, ordinal);
    const std::string with = request.QueryValue("with").value_or("503");
    if (with == "drop") {
      Reply reply;
      reply.dropUnanswered = true;
      return reply;
    }
    if (with == "cut") {
      Reply reply = Success(request, ordinal);
      reply.resetAfter = reply.body.size() / 2;
      return reply;
    }
    const std::optional<std::uint64_t> status = Number(with);
    if (!status || *status < 100 || *status > 599) {
      return Refusal("with= wants a status from 100 to 599, drop or cut");
    }
    Reply reply;
    reply.status = static_cast<int>(*status);
    reply.body = "failing request " + std::to_string(ordinal) + " of " + std::to_string(failures) +
                 " with " + with + "\n";
    if (const std::optional<std::string> after = request.QueryValue("retry-after")) {
      reply.extraHeaders = {{"Retry-After", PercentDecoded(*after)}};
    }
    return reply;
  };
}

}  // namespace fetchling::testing
