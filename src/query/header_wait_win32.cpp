#include <windows.h>
#include <winhttp.h>

#include <chrono>

#include "query/header_wait.hpp"
#include "query/response_limits.hpp"

namespace fetchling::query {

void BoundHeaderWait(web::http::client::http_client_config& config) {
  const DWORD milliseconds =
      static_cast<DWORD>(config.timeout<std::chrono::milliseconds>().count());
  // Called with each request's handle before it is sent.
  config.set_nativehandle_options([milliseconds](web::http::client::native_handle request) {
    DWORD value = milliseconds;
    // Should it fail, the request keeps WinHTTP's own wait, as it did before.
    WinHttpSetOption(static_cast<HINTERNET>(request), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
                     &value, sizeof value);
    // Headers are bounded as on other systems (WinHTTP's own bound is 64 KiB).
    DWORD headerBytes = kMaxHeaderBytes;
    WinHttpSetOption(static_cast<HINTERNET>(request), WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE,
                     &headerBytes, sizeof headerBytes);
  });
}

}  // namespace fetchling::query
