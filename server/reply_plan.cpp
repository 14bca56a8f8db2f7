/*
 * Turns a Reply into a ReplyPlan: the exact bytes of the head, how many body bytes to send and
 * what becomes of the connection afterwards. It does no I/O, and the answer depends only on the
 * reply, on whether the request was HEAD and on whether the client keeps the connection.
 */
#include "server/reply_plan.hpp"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "server/lower_case.hpp"
// Boost 1.74's status.hpp uses std::ostream without including <ostream>.
#include <boost/beast/http/status.hpp>

namespace fetchling::testing {
namespace {

std::string ReasonPhrase(int status) {
  const auto reason =
      boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
  // Beast names a code it does not know with a text in angle brackets, so 299 gets "Unknown" here.
  return reason.front() == '<' ? std::string("Unknown") : std::string(reason);
}

bool AsksToClose(const Reply& reply) {
  return std::any_of(reply.extraHeaders.begin(), reply.extraHeaders.end(), [](const auto& field) {
    return Lower(field.first) == "connection" &&
           Lower(field.second).find("close") != std::string::npos;
  });
}

}  // namespace

ReplyPlan PlanReply(const Reply& reply, bool headRequest, bool clientKeepAlive) {
  using Framing = Reply::Framing;
  ReplyPlan plan;
  plan.bodySize = reply.generated ? reply.generated->size : reply.body.size();
  // Informational codes, 204 and 304 have no body by definition, nor has any HEAD answer.
  const bool bodiless = reply.status < 200 || reply.status == 204 || reply.status == 304;
  const bool sendsBody = !bodiless && !headRequest;
  plan.chunked = reply.framing == Framing::Chunked && !bodiless;

  std::optional<std::uint64_t> limit;
  plan.end = clientKeepAlive ? ReplyPlan::End::KeepAlive : ReplyPlan::End::Close;
  if (reply.framing == Framing::CloseDelimited || AsksToClose(reply)) {
    plan.end = ReplyPlan::End::Close;
  }
  // A wrong length matters only when a body follows: 10 bytes announced as 20 are sent and the
  // connection closes, but a HEAD answer may announce any length and keep the connection.
  if (reply.framing == Framing::ContentLength && reply.announcedLength &&
      *reply.announcedLength != plan.bodySize && sendsBody) {
    plan.end = ReplyPlan::End::Close;
  }
  if (reply.stallAfter) {
    limit = reply.stallAfter;
    plan.end = ReplyPlan::End::Stall;
  }
  // Comes after the stall so that it can override it: a stall and a reset both at 100 give a
  // reset, while a reset at 200 leaves the stall at 100.
  if (reply.resetAfter && (!limit || *reply.resetAfter <= *limit)) {
    limit = reply.resetAfter;
    plan.end = ReplyPlan::End::Reset;
  }
  plan.sendBytes = sendsBody ? std::min(plan.bodySize, limit.value_or(plan.bodySize)) : 0;

  std::string& head = plan.head;
  head = reply.interim + "HTTP/1.1 " + std::to_string(reply.status) + ' ' +
         ReasonPhrase(reply.status) + "\r\n";
  if (reply.contentType) head += "Content-Type: " + *reply.contentType + "\r\n";
  if (!bodiless) {
    if (reply.framing == Framing::ContentLength) {
      head += "Content-Length: " + std::to_string(reply.announcedLength.value_or(plan.bodySize)) +
              "\r\n";
    } else if (plan.chunked) {
      head += "Transfer-Encoding: chunked\r\n";
    }
  }
  // Skipped when the extra headers already ask to close, which would otherwise send the header
  // twice.
  if (plan.end != ReplyPlan::End::KeepAlive && !AsksToClose(reply)) {
    head += "Connection: close\r\n";
  }
  for (const auto& [name, value] : reply.extraHeaders) head += name + ": " + value + "\r\n";
  head += "\r\n";
  return plan;
}

}  // namespace fetchling::testing
