// What the game reads of a failure of the HTTP library's request. The library's own words differ
// by system: on Windows they are WinHTTP's numbers, for which the system has no text, so there
// they are told in the words the library uses elsewhere.
#pragma once

#include <cpprest/http_msg.h>

#include <string>

namespace fetchling::query {

struct LibraryFailure {
  std::u16string text;
  // The library gave up waiting for the server.
  bool timedOut = false;
  // A failure that another try may not meet: no connection, a timeout, a connection that broke.
  // Not a certificate refused, nor an answer that is not HTTP, nor a cancel.
  bool transient = false;
};

// `afterHeaders`: the failure came while the body was being received.
LibraryFailure ReadLibraryFailure(const web::http::http_exception& error, bool afterHeaders);

}  // namespace fetchling::query
