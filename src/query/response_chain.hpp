// What happens to a query once its request is sent: on the HTTP library's worker threads the
// response headers are taken in, the body is received (into memory as text, or straight into the
// download file), and the query is handed back to its owner, which then hands it to the game.
#pragma once

#include <cpprest/http_msg.h>
#include <pplx/pplxtasks.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "query/owner_link.hpp"
#include "query/query_record.hpp"
#include "query/retry_timer.hpp"

namespace fetchling::query {

// The action description of every report made while a query runs.
inline constexpr char16_t kRunningAQuery[] = u"Running a query";

// The report of a query that waited longer than the timeout the game set for it.
std::u16string TimedOutText(std::int32_t seconds);

// The report of a response whose status the game treats as an error: "The server answered 404
// Not Found."
std::u16string ServerAnsweredText(std::uint16_t status, std::u16string_view reason);

// The report of a download that could not be written to, or moved over, its target.
std::u16string DownloadFileErrorText(std::u16string_view target, std::uint32_t code);

// A try's response as the library gives it, or the failure that ended the try unsent.
using TryResponse = pplx::task<web::http::http_response>;
// Follows a try once its request has left the line: once, on a pool thread.
using TryReady = std::function<void(TryResponse response)>;
// Puts a try of the query in line on its client (counting the try); `ready` follows once it is
// sent, or cancelled before. Throws only when memory runs out.
using QueueTry = std::function<void(TryReady ready)>;

// Queues the first try of `query` through `queue` and chains the reception of its response. The
// owner's FinishQuery (or, for a status the game is told of as an error, FinishQueryThenReport)
// is called exactly once, whatever fails, after at most one report of the failure, unless the
// link was cut before; the chain never throws. A cancel of the query ends the wait for the
// library, or for its next try, at once. With `timer`, a try that NextTryWait finds worth another
// is followed by one, queued again once the wait on `timer` is over (none once it has gone).
void SendTries(std::shared_ptr<OwnerLink> owner, std::shared_ptr<QueryRecord> query, QueueTry queue,
               const std::shared_ptr<RetryTimer>& timer = nullptr);

// The same for a query whose request the library already has, outside any line: its reception
// is chained to `response`, whichever thread ends it.
void AttachResponseChain(std::shared_ptr<OwnerLink> owner, std::shared_ptr<QueryRecord> query,
                         pplx::task<web::http::http_response> response);

}  // namespace fetchling::query
