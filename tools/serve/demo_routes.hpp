// Routes that `fetchling serve` adds to the loopback server's own (/echo, /bytes), so that a
// game can watch a transfer take its time, or have its body sent back:
//   /slow?n=N&seed=S&chunk=C&ms=D   N bytes as /bytes gives them, sent C bytes at a time
//                                   (default 65536) with D milliseconds between (default 20)
//   /hold                           reads the request and never answers
//   /mirror                         answers with the request's body and content type, so that a
//                                   game can read back JSON it sent
//   /flaky?fail=K&with=W&...        fails its first K requests, then answers (see
//                                   server/failing_route.hpp), for games that retry
//   /versioned?n=N&seed=S&v=V       version V (default 1) of a file of N bytes, with an ETag
//                                   ("vV") and a Last-Modified of its own; 304 Not Modified to a
//                                   request whose If-None-Match names that ETag or whose
//                                   If-Modified-Since is that date
//   /login?user=U                   logs U in: sets a session cookie SID (HttpOnly) and a
//                                   persistent cookie theme=dark for a year
//   /whoami                         "You are U." for the SID of a login, otherwise 401
//   /cookies                        answers with the request's Cookie header ("" when none)
#pragma once

#include "server/loopback_server.hpp"

namespace fetchling::tools {

void AddDemoRoutes(fetchling::testing::LoopbackServer& server);

}  // namespace fetchling::tools
