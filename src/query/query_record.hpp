// One HTTP query, from its preparation until the last of its holders lets go: the preparing
// object, the running list, the response chain and the pending completion event share it. A plain
// holder in three parts, the request the game prepared, the progress counted while it runs and
// the response received, beside the state of how it ends.
#pragma once

#include <cpprest/containerstream.h>
#include <cpprest/http_msg.h>
#include <cpprest/streams.h>
#include <pplx/pplxtasks.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cookies/cookie_jar.hpp"
#include "query/download_file_buffer.hpp"
#include "query/entity_validator.hpp"
#include "query/form_field.hpp"
#include "query/origin_client.hpp"
#include "query/proxy_setting.hpp"
#include "query/request_headers.hpp"
#include "query/retry_policy.hpp"

namespace fetchling::json {
class ParsedJson;
}  // namespace fetchling::json

namespace fetchling::query {

// What the request body is.
// Multipart: a multipart/form-data body of the form's fields, which the POST parameters join.
enum class BodyKind : std::int32_t {
  None = 0,
  PostParameters = 1,
  Text = 2,
  File = 3,
  Memory = 4,
  Multipart = 5
};

// POST parameters ordered by key; a key may occur several times, in the order added.
using PostParameters = std::multimap<std::u16string, std::u16string>;

// Written by the preparation actions on the host's thread, and fixed once the query runs.
struct QueryRequest {
  BodyKind bodyKind = BodyKind::None;
  std::shared_ptr<PostParameters> postParameters = std::make_shared<PostParameters>();
  std::u16string contentType;
  std::u16string bodyText;
  // A multipart form's own fields, in the order added.
  std::vector<FormField> formFields;
  concurrency::streams::istream bodyStream;
  std::u16string downloadToPath;
  RequestHeaders headers;
  // Set by the game for this query; otherwise the HTTP library's own.
  std::optional<std::int32_t> timeoutSeconds;
  std::optional<std::int32_t> maxRedirects;
  // Asks for a gzip or deflate body, decoded before the text or the file sees it.
  bool compressed = false;
  // A download that continues the partial file an earlier one left.
  bool resume = false;
  // How often a query that fails for a passing reason is sent again.
  RetryPlan retry;
  // A download that asks for the file only when it is no longer the one the target holds, and
  // the validator kept beside the target that it sends for that (read when the query runs).
  bool onlyIfChanged = false;
  std::optional<EntityValidator> sentValidator;
  // The object's proxy when the query ran; once it starts, what the query goes through.
  ProxySetting proxy;
  std::u16string name;
  std::u16string url;  // empty exactly in a record that never ran
  std::u16string method;
  bool isFileDownload = false;
  // The most bytes of the response kept as text.
  std::uint64_t textLimit = 0;
  // A status of 400 to 599 ends the query as an error instead of a completion.
  bool errorStatusesAreErrors = false;
  // The object's cookies, when it keeps them between queries: every hop sends and takes them.
  std::shared_ptr<cookies::CookieJar> cookies;
};

// Written by worker threads while the host's thread reads them.
struct QueryProgress {
  std::atomic<std::uint64_t> bytesUploaded{0};
  std::atomic<std::uint64_t> bytesDownloaded{0};
  std::atomic<std::uint64_t> uploadTotal{0};
  std::atomic<std::uint64_t> downloadTotal{0};
  // The bytes of a resumed download's file before this response's body, and whether its answer
  // has said yet: the library reports the body's first bytes before the chain reads the answer.
  std::atomic<std::uint64_t> downloadOffset{0};
  std::atomic<bool> downloadOffsetKnown{false};
  // Requests made for the query (tries and redirect hops), and the last of them whose body the
  // library has begun to receive: once that is the latest, the library has its answer, which may
  // not have reached the chain yet.
  std::atomic<std::uint32_t> requestsMade{0};
  std::atomic<std::uint32_t> bodyArrivingFor{0};

  bool LatestBodyArriving() const {
    const std::uint32_t made = requestsMade;
    return made != 0 && bodyArrivingFor == made;
  }
};

// Written by the response chain; read by the game once the query has completed.
struct QueryResponse {
  web::http::http_response message;
  // 0 and empty until a response arrives.
  std::uint16_t statusCode = 0;
  std::u16string reasonPhrase;
  std::u16string contentType;
  std::u16string content;
  // The body as it arrived, for a response kept in memory.
  std::vector<std::uint8_t> bytes;
  concurrency::streams::istream bodyStream;
  // The download-to file, written while the body arrives, and the stream the library writes to.
  std::shared_ptr<DownloadFileBuffer> downloadFile;
  concurrency::streams::ostream downloadFileStream;
  // A download's answer that was not its file (an error status, say): its body was kept in
  // memory as the text, for the game to read the server's message.
  bool keptAsText = false;
  // A resumable download's part file is deleted at the end rather than kept to resume.
  bool dropPart = false;
  // A resumable download refused the response for its status.
  bool refusedStatus = false;
  // A download only when changed was answered 304 Not Modified: the target was left as it was.
  bool notModified = false;
  // What names the bytes the target will hold once this download replaces it; nothing when
  // they cannot be vouched for.
  std::optional<EntityValidator> targetValidator;
  // The text's JSON, parsed on the host's thread when the game first reads it by path; null
  // once a reading found no JSON, which is reported for the first reading only.
  std::optional<std::shared_ptr<const json::ParsedJson>> json;
};

class QueryRecord {
 public:
  QueryRecord();
  ~QueryRecord();
  QueryRecord(const QueryRecord&) = delete;
  QueryRecord& operator=(const QueryRecord&) = delete;

  QueryRequest request;
  QueryProgress progress;
  QueryResponse response;

  // How the query ends.
  std::atomic<bool> failed{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> deleteIncompleteDownload{false};
  std::atomic<bool> tooLarge{false};
  // Every record has its own source: cancelling one query never touches another.
  pplx::cancellation_token_source cancelSource;
  pplx::cancellation_token cancelToken;
  // Stops the transfer when the game cancels, and also when the response outgrows what is kept
  // in memory; only the game's cancel counts as a cancelled query.
  pplx::cancellation_token_source transferSource =
      pplx::cancellation_token_source::create_linked_source(cancelToken);
  // The request's place on its client, ended when the query has ended, or when it waits to be
  // sent again; set once it is sent.
  std::shared_ptr<OriginClient::Turn> turn;
  // How many times its request has been sent: the progress of an earlier try, which the library
  // may still report, is not counted in a later one.
  std::atomic<std::int32_t> tries{0};
  // Set while it waits for its next try: nothing the library reports then counts.
  std::atomic<bool> betweenTries{false};
};

}  // namespace fetchling::query
