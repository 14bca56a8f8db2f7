// A wait on the HTTP library that the game's cancel ends at once. The library's own cancel ends
// its request only once the system lets go of it: WinHTTP under Wine does not end a request that
// is waiting for data when its handle is closed, not before its own timeout, and a frame change
// that cancels would wait for that.
#pragma once

#include <cpprest/http_msg.h>
#include <pplx/pplxtasks.h>

namespace fetchling::query {

// What `library` gives, or the library's own cancellation failure as soon as `token` is
// cancelled, whichever comes first. The library's task is still observed when it ends later.
pplx::task<web::http::http_response> CancelFirst(pplx::task<web::http::http_response> library,
                                                 const pplx::cancellation_token& token);

}  // namespace fetchling::query
