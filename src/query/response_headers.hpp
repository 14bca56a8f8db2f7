// The headers of a response as the game reads them.
#pragma once

#include <string>
#include <string_view>

#include "query/query_record.hpp"

namespace fetchling::query {

// The value of the header `name`, whatever its case; a header sent several times gives its values
// joined with ", ". Empty when there is no such header or no response arrived.
std::u16string ResponseHeader(const QueryResponse& response, std::u16string_view name);
// Every header as "Name: value" lines ending in CR LF, by name in alphabetical order.
std::u16string AllResponseHeaders(const QueryResponse& response);

}  // namespace fetchling::query
