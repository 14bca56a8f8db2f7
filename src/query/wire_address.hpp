// What of an address goes on the wire, and whether two addresses are one origin.
#pragma once

#include <cpprest/base_uri.h>

namespace fetchling::query {

// `address` without its fragment and its user name and password, which are the client's own and
// never sent: through a proxy the library would write them into the request line it sends there.
web::uri WireAddress(const web::uri& address);

// Whether both have the same scheme, host and port (a port left out is the scheme's own): a
// redirect elsewhere must not carry the credentials given for the first.
bool SameOrigin(const web::uri& left, const web::uri& right);

}  // namespace fetchling::query
