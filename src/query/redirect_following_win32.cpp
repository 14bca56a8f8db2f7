#include "query/redirect_following.hpp"

namespace fetchling::query {

// WinHTTP fails a request whose redirect limit is reached instead of handing over the last
// redirect (under Wine with error 12019), and under Wine also a POST with a body that is
// redirected; followed by the query, both read as they do elsewhere.
bool LibraryFollowsRedirects() {
  return false;
}

}  // namespace fetchling::query
