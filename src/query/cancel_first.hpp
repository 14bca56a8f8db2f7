// A wait on the HTTP library that the game's cancel ends at once. The library's own cancel ends
// its request only once the system lets go of it: WinHTTP under Wine does not end a request that
// is waiting for data when its handle is closed, not before its own timeout, and a frame change
// that cancels would wait for that.
#pragma once

#include <cpprest/http_msg.h>
#include <pplx/pplxtasks.h>

#include <functional>

namespace fetchling::query {

// What `library` gives, or the library's own cancellation failure as soon as `token` is
// cancelled, whichever comes first. The library's task is still observed when it ends later.
// When `answered` says, at the cancel, that the library has its answer already (on its way
// through continuations that have yet to run), that answer stands: the cancel is then one of
// what follows it.
pplx::task<web::http::http_response> CancelFirst(pplx::task<web::http::http_response> library,
                                                 const pplx::cancellation_token& token,
                                                 std::function<bool()> answered = {});

}  // namespace fetchling::query
