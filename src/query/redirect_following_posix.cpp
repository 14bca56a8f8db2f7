/*
 * Leaves redirects of in-memory responses to the library; downloads follow their own.
 */
#include "query/redirect_following.hpp"

namespace fetchling::query {

bool LibraryFollowsRedirects() {
  return true;
}

}  // namespace fetchling::query
