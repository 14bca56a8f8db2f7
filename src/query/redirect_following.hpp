// Who follows a query's redirects. A download's are followed by the query itself (see
// download_redirects.hpp); a response kept in memory leaves them to the HTTP library where the
// library hands over what the game expects: the last response, a redirect included, when the
// limit is reached.
#pragma once

#include "query/query_record.hpp"

namespace fetchling::query {

// Whether the HTTP library of this system follows the redirects of a response kept in memory.
bool LibraryFollowsRedirects();

// Whether the query follows its redirects itself, the library being told to follow none.
inline bool QueryFollowsRedirects(const QueryRequest& request) {
  return request.isFileDownload || !LibraryFollowsRedirects();
}

}  // namespace fetchling::query
