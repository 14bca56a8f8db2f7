#include "query/header_wait.hpp"

namespace fetchling::query {

// The asio client's timeout runs from the request until the headers are in, already.
void BoundHeaderWait(web::http::client::http_client_config&) {}

}  // namespace fetchling::query
