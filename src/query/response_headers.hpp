// The headers of a response as the game reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "query/query_record.hpp"

namespace fetchling::query {

// The value of the header `name`, whatever its case; a header sent several times gives its values
// joined with ", ". Empty when there is no such header or no response arrived.
std::u16string ResponseHeader(const QueryResponse& response, std::u16string_view name);
// Every header as "Name: value" lines ending in CR LF, by name in alphabetical order.
std::u16string AllResponseHeaders(const QueryResponse& response);

struct ResponseHeaderLine {
  std::u16string name;
  std::u16string value;
};
// The headers one by one, for the game to read by position. cpprestsdk keeps a response's
// headers in a map by name, and both its clients (asio, WinHTTP) join a repeated header's values
// with ", " as they read them: so far each name comes once, in the map's order (alphabetical,
// whatever the case), not as and as often as the server sent it.
std::vector<ResponseHeaderLine> ResponseHeaderLines(const QueryResponse& response);

}  // namespace fetchling::query
