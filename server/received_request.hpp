// What the loopback server read of one request, and the text that its /echo route answers.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace fetchling::testing {

struct ReceivedRequest {
  std::string method;  // as sent: "GET", "POST", ...
  std::string target;  // as sent: path and query, e.g. "/echo?x=1"
  // Names lower-cased; a header sent several times has its values joined with ", ".
  std::map<std::string, std::string> headers;
  std::string body;  // decoded from chunks when it came chunked
  // Ordinal of the connection it came on (1 for the server's first): equal ordinals mean the
  // client kept the connection alive. 0 in what ParseEcho returns.
  std::size_t connection = 0;
  // Whether that connection's TLS handshake resumed a session of an earlier one.
  bool resumedTls = false;

  std::string Path() const;  // the target up to '?'
  // The raw (not percent-decoded) value of `name` in the target's query; nullopt when absent.
  std::optional<std::string> QueryValue(const std::string& name) const;
};

// The /echo route's body:
//   <method> <target>\n
//   <name>: <value>\n      one line per header, names lower-cased, in name order
//   \n
//   <body, byte for byte>
std::string FormatEcho(const ReceivedRequest& request);
// Reads FormatEcho's text back; throws std::invalid_argument when it is not such a text.
ReceivedRequest ParseEcho(const std::string& text);

}  // namespace fetchling::testing
