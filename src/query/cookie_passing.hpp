// Between the object's cookie jar and the HTTP library: the cookies a request carries and those a
// response sets, each at the address of its own hop.
#pragma once

#include <cpprest/base_uri.h>
#include <cpprest/http_msg.h>

#include <cstdint>

#include "cookies/cookie_jar.hpp"
#include "cookies/cookie_rules.hpp"

namespace fetchling::query {

cookies::CookieAddress CookieAddressOf(const web::uri& address);
// Seconds since 1970 (UTC), the jar's clock.
std::int64_t CookieClock();

// Sends the jar's cookies for `to` in the request's Cookie header, before the pairs of a Cookie
// header the game gave itself, so that one header carries both.
void AddCookies(web::http::http_request& request, cookies::CookieJar& jar, const web::uri& to);
// Keeps the cookies of every Set-Cookie line of `response`, received from `from`.
void TakeCookies(const web::http::http_response& response, cookies::CookieJar& jar,
                 const web::uri& from);

}  // namespace fetchling::query
