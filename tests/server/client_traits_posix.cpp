/*
 * Counts nothing but an error as a broken-off body, and nothing but connection_reset as a reset.
 */
#include <boost/asio/error.hpp>

#include "server/client_traits.hpp"

namespace fetchling::testing {

bool IsBrokenOff(BodyEnd end) {
  return end == BodyEnd::kError;
}
bool EndedByReset(const boost::system::error_code& ending) {
  return ending == boost::asio::error::connection_reset;
}

}  // namespace fetchling::testing
