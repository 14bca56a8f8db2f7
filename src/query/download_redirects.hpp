// Redirects of a download to a file, followed here rather than by the HTTP library: the library
// writes the body of a redirect into the download's stream and loses the body it was sent on to,
// so a download that met a redirect would save the redirect's page. Here each hop has a file of
// its own, and only the last one's can reach the target. The redirects of a response kept in
// memory go through here too: the library, following them, would send the game's credentials
// and a Location's fragment wherever a server points.
#pragma once

#include <cpprest/http_client.h>
#include <pplx/pplxtasks.h>

#include <cstddef>
#include <functional>
#include <memory>

#include "query/query_record.hpp"

namespace fetchling::query {

// Makes the request of the next hop, with a download file of its own for the query: the same
// method and body again, or (`asGet`) a GET without a body, as a 303 asks.
using HopRequest = std::function<web::http::http_request(bool asGet)>;

// Follows at most `limit` redirects from the response `sent` to the request for `address`, each
// hop with a client of its own made with `config` (which must not follow redirects itself). Once a
// hop leaves the origin of `address`, Authorization, Cookie and Proxy-Authorization are dropped.
// Gives the last response; a redirect not followed is the game's to read, as the library gives
// it.
pplx::task<web::http::http_response> FollowRedirects(const std::shared_ptr<QueryRecord>& query,
                                                     web::http::client::http_client_config config,
                                                     HopRequest makeRequest, web::uri address,
                                                     pplx::task<web::http::http_response> sent,
                                                     std::size_t limit);

}  // namespace fetchling::query
