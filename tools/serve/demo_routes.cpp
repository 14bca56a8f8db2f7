/*
 * Answers demo requests from the request alone: a handler turns query values, headers or body into
 * a Reply, and AddDemoRoutes binds the handlers to their paths on the server. The handlers here
 * share no mutable state, so what must outlast one request travels with the client, as a validator
 * or a cookie. Numeric queries pass through NumberIn, whose empty result becomes a 400 with a
 * usage line. A login's cookie is written by Login and read back by WhoAmI through the same
 * reversal.
 */
#include "serve/demo_routes.hpp"

#include <charconv>
#include <optional>
#include <string>

#include "server/failing_route.hpp"

namespace fetchling::tools {
namespace {

using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;

constexpr std::uint64_t kDefaultChunk = 65536;
constexpr std::uint64_t kDefaultPause = 20;
// In milliseconds and inclusive: 60000 is accepted, 60001 gets a 400. It bounds one pause, not the
// whole transfer.
constexpr std::uint64_t kLongestPause = 60000;

// The query value `name` as a number, `fallback` when absent; nothing when it is not a number.
std::optional<std::uint64_t> NumberIn(const ReceivedRequest& request, const char* name,
                                      std::uint64_t fallback) {
  const std::optional<std::string> text = request.QueryValue(name);
  if (!text) return fallback;
  std::uint64_t value = 0;
  const char* end = text->data() + text->size();
  const auto result = std::from_chars(text->data(), end, value);
  // from_chars stops at the first character that is no digit, so "12x" yields 12 and only the
  // check against end refuses it. A sign, a leading space or a value beyond 64 bits is refused
  // through ec.
  if (text->empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

Reply Slow(const ReceivedRequest& request) {
  const auto size = NumberIn(request, "n", 0);
  const auto seed = NumberIn(request, "seed", 0);
  const auto chunk = NumberIn(request, "chunk", kDefaultChunk);
  const auto pause = NumberIn(request, "ms", kDefaultPause);
  Reply reply;
  // NumberIn gives 0 both for a missing n and for n=0, so the query is asked again: n=0 is a valid
  // empty body, no n is an error.
  if (!request.QueryValue("n") || !size || !seed || !chunk || *chunk == 0 || !pause ||
      *pause > kLongestPause) {
    reply.status = 400;
    reply.body = "/slow wants n=<size>, and maybe seed=<number>, chunk=<bytes>, ms=<pause>\n";
    return reply;
  }
  reply.contentType = "application/octet-stream";
  reply.generated = Reply::Generated{*size, *seed};
  // With the defaults, n=1000000 makes 16 chunks, thus 15 pauses of 20 ms, about 300 ms in all.
  reply.trickleChunk = static_cast<std::size_t>(*chunk);
  reply.trickleDelay = std::chrono::milliseconds(*pause);
  return reply;
}

// The time /versioned gives its file of version V: V days after 1 December 2026, so that every
// version has its own.
std::string LastModified(std::uint64_t version) {
  // 1 December 2026 is a Tuesday.
  static const char* const kDays[] = {"Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "Mon"};
  // Versions 31 apart share a date; their ETags still differ.
  const std::uint64_t day = version % 31;
  // day counts from 0, hence the + 1 and the padding below 9. Version 40 gives day 9: kDays[2] and
  // "10", so "Thu, 10 Dec 2026".
  return std::string(kDays[day % 7]) + ", " + (day < 9 ? "0" : "") + std::to_string(day + 1) +
         " Dec 2026 12:00:00 GMT";
}

Reply Versioned(const ReceivedRequest& request) {
  const auto size = NumberIn(request, "n", 0);
  const auto seed = NumberIn(request, "seed", 0);
  const auto version = NumberIn(request, "v", 1);
  Reply reply;
  if (!request.QueryValue("n") || !size || !seed || !version) {
    reply.status = 400;
    reply.body = "/versioned wants n=<size>, and maybe seed=<number>, v=<version>\n";
    return reply;
  }
  // The quotes belong to the tag and keep the substring search below exact: "v1" with its closing
  // quote is not found in "v12".
  const std::string etag = "\"v" + std::to_string(*version) + "\"";
  const std::string lastModified = LastModified(*version);
  // Set before the branch, so that the 304 carries the same validators as the full answer.
  reply.extraHeaders = {{"ETag", etag}, {"Last-Modified", lastModified}};
  const auto ifNoneMatch = request.headers.find("if-none-match");
  const auto ifModifiedSince = request.headers.find("if-modified-since");
  // If-None-Match decides when it is there; the date is compared as text, as this server gave it.
  const bool unchanged =
      ifNoneMatch != request.headers.end()
          ? ifNoneMatch->second.find(etag) != std::string::npos
          : ifModifiedSince != request.headers.end() && ifModifiedSince->second == lastModified;
  if (unchanged) {
    reply.status = 304;
    reply.contentType = std::nullopt;
    return reply;
  }
  reply.contentType = "application/octet-stream";
  // The version shifts the seed, so seed=5 with v=2 generates from 7, as seed=6 with v=1 does,
  // though their ETags differ.
  reply.generated = Reply::Generated{*size, *seed + *version};
  return reply;
}

Reply Mirror(const ReceivedRequest& request) {
  Reply reply;
  const auto type = request.headers.find("content-type");
  reply.contentType = type == request.headers.end() ? "application/octet-stream" : type->second;
  reply.body = request.body;
  return reply;
}

// The session of a login is its user's name, spelt backwards so that it does not read as one.
std::string SessionOf(std::string user) {
  // Reversing twice restores the name: "mia" becomes "aim" in the cookie and "mia" again in
  // WhoAmI.
  return std::string(user.rbegin(), user.rend());
}

Reply Login(const ReceivedRequest& request) {
  Reply reply;
  const std::optional<std::string> user = request.QueryValue("user");
  // The name goes unquoted into Set-Cookie, where a ';' would end the value early.
  if (!user || user->empty() || user->find_first_of(";, \t") != std::string::npos) {
    reply.status = 400;
    reply.body = "/login wants user=<name>, without ';', ',' or spaces\n";
    return reply;
  }
  reply.body = "Logged in as " + *user + ".\n";
  reply.extraHeaders = {{"Set-Cookie", "SID=" + SessionOf(*user) + "; Path=/; HttpOnly"},
                        {"Set-Cookie", "theme=dark; Path=/; Max-Age=31536000"}};
  return reply;
}

// The value of the cookie `name` in a Cookie header.
std::optional<std::string> CookieIn(const ReceivedRequest& request, const std::string& name) {
  const auto header = request.headers.find("cookie");
  if (header == request.headers.end()) return std::nullopt;
  const std::string& pairs = header->second;
  for (std::size_t at = 0; at < pairs.size();) {
    std::size_t end = pairs.find(';', at);
    if (end == std::string::npos) end = pairs.size();
    std::string pair = pairs.substr(at, end - at);
    while (!pair.empty() && pair.front() == ' ') pair.erase(0, 1);
    // Comparing with the '=' included keeps SID from matching SID2. In "theme=dark; SID=aim" the
    // first pair ends at 10, the next starts at 11, loses its space and yields "aim". The first
    // match wins.
    if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
    at = end + 1;
  }
  return std::nullopt;
}

Reply WhoAmI(const ReceivedRequest& request) {
  Reply reply;
  const std::optional<std::string> session = CookieIn(request, "SID");
  if (!session || session->empty()) {
    reply.status = 401;
    reply.body = "Not logged in.\n";
    return reply;
  }
  reply.body = "You are " + SessionOf(*session) + ".\n";
  return reply;
}

Reply Cookies(const ReceivedRequest& request) {
  Reply reply;
  const auto header = request.headers.find("cookie");
  if (header != request.headers.end()) reply.body = header->second;
  return reply;
}

}  // namespace

// ServeCommand calls this before it prints the address, so a program that waits for that line
// finds the routes in place.
void AddDemoRoutes(fetchling::testing::LoopbackServer& server) {
  server.Route("/slow", Slow);
  server.Route("/mirror", Mirror);
  server.Route("/flaky", fetchling::testing::FailingRoute());
  server.Route("/versioned", Versioned);
  server.Route("/login", Login);
  server.Route("/whoami", WhoAmI);
  server.Route("/cookies", Cookies);
  Reply hold;
  hold.hold = true;
  server.Route("/hold", fetchling::testing::Always(hold));
}

}  // namespace fetchling::tools
