// Whether a body that the HTTP library handed over whole is shorter than its response announced.
// The asio client fails such a body itself. The WinHTTP client takes the connection's end for the
// body's, so on Windows a body that broke off would complete as if it were whole.
#pragma once

#include <cpprest/http_msg.h>

#include "query/query_record.hpp"

namespace fetchling::query {

// The report of a body that broke off, in the asio client's words.
inline constexpr char kBodyBrokeOff[] = "Failed to read response body";

// `whole`: the response whose body the library says has arrived, and has been taken into the
// record (its bytes, or its file).
bool BodyBrokeOff(const QueryRecord& query, const web::http::http_response& whole);

}  // namespace fetchling::query
