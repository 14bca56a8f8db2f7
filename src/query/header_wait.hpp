// The wait for a response's headers ends at the client's timeout, as the library's timeout
// promises. Only WinHTTP needs telling: it keeps a wait of its own for the headers, which Wine
// leaves endless unless it is set, and which also bounds how long a cancelled request that is
// waiting for its answer holds on to its connection there.
#pragma once

#include <cpprest/http_client.h>

namespace fetchling::query {

// Makes the client's requests give up waiting for headers at the config's timeout, and bounds
// their headers at kMaxHeaderBytes.
void BoundHeaderWait(web::http::client::http_client_config& config);

}  // namespace fetchling::query
