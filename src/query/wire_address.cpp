/*
 * Strips an address of its private parts and compares origins piece by piece, with PortOf filling
 * in a port left out.
 */
#include "query/wire_address.hpp"

#include <cpprest/asyncrt_utils.h>
#include <cpprest/uri_builder.h>

namespace fetchling::query {
namespace {

int PortOf(const web::uri& address) {
  // An https address without a port therefore equals one with 443; every other scheme falls back
  // to 80.
  if (address.port() > 0) return address.port();
  return utility::details::str_iequal(address.scheme(), _XPLATSTR("https")) ? 443 : 80;
}

}  // namespace

web::uri WireAddress(const web::uri& address) {
  if (address.fragment().empty() && address.user_info().empty()) return address;
  return web::uri_builder(address)
      .set_fragment(utility::string_t())
      .set_user_info(utility::string_t())
      .to_uri();
}

bool SameOrigin(const web::uri& left, const web::uri& right) {
  return utility::details::str_iequal(left.scheme(), right.scheme()) &&
         utility::details::str_iequal(left.host(), right.host()) && PortOf(left) == PortOf(right);
}

}  // namespace fetchling::query
