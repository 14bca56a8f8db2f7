// A route that fails its first requests and then answers, for games and tests that retry:
//   /flaky?fail=K&with=W&retry-after=R&n=N&seed=S
// The first K requests (default 1) with the same target (path and query: add a `key=` of your
// own for a fresh count) fail, each as W says: a status (default 503) with a short text, `drop`
// (the connection is reset before a byte of answer) or `cut` (the answer below, half of its body,
// then a reset). R, percent-encoded, is sent as Retry-After with a failing status (seconds or an
// HTTP date). The requests after them get N bytes of DeterministicBytes(S) (a range of them for
// "Range: bytes=X-", as 206), or, without n, the text "ok on request T".
#pragma once

#include "server/loopback_server.hpp"

namespace fetchling::testing {

// A responder with a count of its own: two servers given one each never share their counts.
Responder FailingRoute();

}  // namespace fetchling::testing
