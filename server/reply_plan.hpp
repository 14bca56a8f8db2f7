// How a connection sends one Reply: the head to write, how many body bytes, and what follows.
// Internal to the loopback server.
#pragma once

#include <cstdint>
#include <string>

#include "server/loopback_server.hpp"

namespace fetchling::testing {

struct ReplyPlan {
  enum class End {
    KeepAlive,  // the reply is complete; read the next request
    Close,      // the reply is complete (or a lie); close the connection gracefully
    Stall,      // send nothing more; keep the connection until the client goes or the server stops
    Reset       // reset the connection
  };
  std::string head;             // status line and headers, through the empty line
  std::uint64_t bodySize = 0;   // the body's full size
  std::uint64_t sendBytes = 0;  // body bytes to send (fewer than bodySize on a stall or reset)
  bool chunked = false;  // body pieces go out as chunks; complete replies end with "0\r\n\r\n"
  End end = End::KeepAlive;
};

// `headRequest`: the request's method was HEAD; `clientKeepAlive`: the request allows the
// connection to stay open (HTTP/1.1 without "Connection: close", or HTTP/1.0 keep-alive).
ReplyPlan PlanReply(const Reply& reply, bool headRequest, bool clientKeepAlive);

}  // namespace fetchling::testing
