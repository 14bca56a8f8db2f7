#include "query/body_length.hpp"

namespace fetchling::query {

// The asio client has failed such a body already.
bool BodyBrokeOff(const QueryRecord&, const web::http::http_response&) {
  return false;
}

}  // namespace fetchling::query
