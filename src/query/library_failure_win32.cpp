// The HTTP library's failures on Windows: WinHTTP's numbers (and, under Wine, the socket's), for
// which the system has no text (Wine's winhttp.dll has no message table at all), so the library
// said "Unable to get an error message". Games show and compare these texts: each number that
// has a counterpart in the library's other build reads as it does there, the others say what
// they are.
#include <cpprest/asyncrt_utils.h>

#include <string>
#include <system_error>

#include "query/library_failure.hpp"
#include "query/library_text.hpp"
#include "text/utf.hpp"

namespace fetchling::query {
namespace {

constexpr char16_t kStatusLine[] = u"Failed to read HTTP status line";
constexpr char16_t kBody[] = u"Failed to read response body";
constexpr char16_t kHandshake[] = u"Error in SSL handshake";

struct KnownFailure {
  int code;
  const char16_t* text;
  // Nothing when the text does not depend on whether the headers had arrived.
  const char16_t* afterHeaders;
  bool timedOut;
  // Another try may not meet it (see LibraryFailure).
  bool transient;
};

constexpr KnownFailure kKnownFailures[] = {
    {12002, kStatusLine, kBody, true, true},  // ERROR_WINHTTP_TIMEOUT
    {10060, kStatusLine, kBody, true, true},  // WSAETIMEDOUT: Wine's WinHTTP passes the socket's on
    {12007, u"Error resolving address", nullptr, false, true},
    {12029, u"Failed to connect to any resolved endpoint", nullptr, false, true},
    // WSAECONNREFUSED
    {10061, u"Failed to connect to any resolved endpoint", nullptr, false, true},
    {12030, kStatusLine, kBody, false, true},  // connection error
    {10053, kStatusLine, kBody, false, true},  // WSAECONNABORTED
    {10054, kStatusLine, kBody, false, true},  // WSAECONNRESET
    // An answer that is not HTTP, but also (under Wine) a connection closed before any answer,
    // which another try may not meet: a game that asked for retries gets them for both.
    {12152, u"Invalid HTTP status line", kBody, false, true},
    {12017, u"Operation canceled", nullptr, false, false},
    // Certificates and the secure channel.
    {12037, kHandshake, nullptr, false, false},
    {12038, kHandshake, nullptr, false, false},
    {12044, kHandshake, nullptr, false, false},
    {12045, kHandshake, nullptr, false, false},
    {12057, kHandshake, nullptr, false, false},
    {12157, kHandshake, nullptr, false, false},
    {12169, kHandshake, nullptr, false, false},
    {12170, kHandshake, nullptr, false, false},
    {12175, kHandshake, nullptr, false, false},
    {12179, kHandshake, nullptr, false, false},
    // No counterpart: what WinHTTP means by them.
    {12001, u"WinHTTP ran out of handles", nullptr, false, false},
    {12004, u"WinHTTP failed inside", nullptr, false, false},
    {12005, u"The address is not valid", nullptr, false, false},
    {12006, u"The address's scheme is neither http nor https", nullptr, false, false},
    {12012, u"WinHTTP is shutting down", nullptr, false, false},
    {12153, u"A header of the response is not valid", nullptr, false, false},
    {12156, u"A redirect could not be followed", nullptr, false, false},
    {12181, u"The response has more headers than WinHTTP takes", nullptr, false, false},
    {12182, u"The response headers are larger than 1 MiB.", nullptr, false, false},  // as set
    {12183, u"A chunk header of the response is larger than WinHTTP takes", nullptr, false, false},
    {12184, u"The response's body is larger than WinHTTP drains", nullptr, false, false},
    {12190, u"The server does not speak the HTTP version asked for", nullptr, false, false},
    {12172, u"WinHTTP was not initialized", nullptr, false, false},
};

const KnownFailure* Known(int code) {
  for (const KnownFailure& known : kKnownFailures) {
    if (known.code == code) return &known;
  }
  return nullptr;
}

}  // namespace

LibraryFailure ReadLibraryFailure(const web::http::http_exception& error, bool afterHeaders) {
  const std::error_code code = error.error_code();
  // The library's own cancel, which the C run time here calls "Unknown error".
  if (code == std::errc::operation_canceled) return {u"Operation canceled", false, false};
  if (code.category() != utility::details::platform_category())
    return {ExceptionText(error), false, false};
  if (const KnownFailure* known = Known(code.value())) {
    const char16_t* text = afterHeaders && known->afterHeaders ? known->afterHeaders : known->text;
    return {text, known->timedOut, known->transient};
  }
  LibraryFailure failure{ExceptionText(error), false, false};
  // The system's text when it has one; otherwise the number, which is all there is.
  if (failure.text.find(u"Unable to get an error message") != std::u16string::npos) {
    failure.text = u"WinHTTP error " + text::Utf8ToUtf16(std::to_string(code.value()));
  }
  return failure;
}

}  // namespace fetchling::query
