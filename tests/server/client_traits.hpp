// How the tests' clients see a connection that ends before its reply does, by system. The server
// does the same on both (a Linux client sees its resets as resets under Wine too); the clients
// differ.
#pragma once

#include <boost/system/error_code.hpp>

namespace fetchling::testing {

// How cpprestsdk's client ends a body that breaks off (a reset, or fewer bytes than announced
// and then the connection's end): an error from its asio client (Linux); its WinHTTP client
// (Windows) takes the connection's end for the body's and hands over what came, and a reset as
// an error, or as that end where Wine reads it so.
enum class BodyEnd { kWhole, kShort, kError };
bool IsBrokenOff(BodyEnd end);

// Whether a raw socket's read ended as it does when the server resets the connection:
// connection_reset; under Wine, now and then the end of the stream (eof) instead.
bool EndedByReset(const boost::system::error_code& ending);

}  // namespace fetchling::testing
