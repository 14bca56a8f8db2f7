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
// Every header as "Name: value" lines ending in CR LF, in the order the server sent them.
std::u16string AllResponseHeaders(const QueryResponse& response);

struct ResponseHeaderLine {
  std::u16string name;
  std::u16string value;
};
// The headers one by one, for the game to read by position: in the order the server sent them, a
// header sent several times (Set-Cookie) once for each time.
std::vector<ResponseHeaderLine> ResponseHeaderLines(const QueryResponse& response);

}  // namespace fetchling::query
