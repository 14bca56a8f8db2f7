// Starting a query: the tests of method, address and name, the request, and its response chain.
#include <cpprest/http_client.h>

#include <array>
#include <optional>
#include <string_view>

#include "query/library_text.hpp"
#include "query/post_parameters.hpp"
#include "query/query_engine.hpp"
#include "query/response_chain.hpp"
#include "query/response_limits.hpp"
#include "text/ascii_case.hpp"
#include "text/utf.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::query {
namespace {

constexpr std::array<std::string_view, 10> kAllowedMethods = {
    "GET", "POST", "PUT", "DELETE", "HEAD", "OPTIONS", "TRACE", "CONNECT", "MERGE", "PATCH"};

// The allowed method's canonical name, whatever case the game typed it in; nothing when it is
// not allowed. Methods are case-sensitive on the wire: servers do not know "get".
std::optional<std::string_view> CanonicalMethod(std::u16string_view method) {
  const std::string upper = text::UpperAscii(text::Utf16ToUtf8(method));
  for (std::string_view allowed : kAllowedMethods) {
    if (upper == allowed) return allowed;
  }
  return std::nullopt;
}

// The request for a checked query, with its body and progress counting. Throws when the library
// refuses the address (a scheme other than http or https, no host) or the body.
web::http::http_request BuildRequest(const std::shared_ptr<QueryRecord>& query) {
  QueryRequest& prepared = query->request;
  const std::string_view method = CanonicalMethod(prepared.method).value();  // checked already
  web::http::http_request request(utility::conversions::to_string_t(std::string(method)));
  // The library may hold the request after the query has ended: the handler does not keep it.
  const std::weak_ptr<QueryRecord> counted = query;
  request.set_progress_handler(
      [counted](web::http::message_direction::direction direction, utility::size64_t bytes) {
        const std::shared_ptr<QueryRecord> query = counted.lock();
        if (!query) return;
        if (direction == web::http::message_direction::upload) {
          query->progress.bytesUploaded = bytes;
          return;
        }
        query->progress.bytesDownloaded = bytes;
        // A body kept in memory stops at the limit, before it can exhaust the host's memory.
        if (!query->request.isFileDownload && bytes > query->request.textLimit &&
            !query->tooLarge.exchange(true)) {
          query->transferSource.cancel();
        }
      });
  switch (prepared.bodyKind) {
    case BodyKind::PostParameters:
    case BodyKind::Text:
      // Sent as UTF-8 with "; charset=utf-8" added; a type naming a charset already is refused.
      request.set_body(ToLibraryUtf16(prepared.bodyText), ToLibraryUtf16(prepared.contentType));
      query->progress.uploadTotal = prepared.bodyText.size();
      break;
    case BodyKind::File:
    case BodyKind::Memory: {
      const utility::size64_t size = prepared.bodyStream.streambuf().size();
      request.set_body(prepared.bodyStream, size, ToLibrary(prepared.contentType));
      query->progress.uploadTotal = size;
      break;
    }
    case BodyKind::None:
      break;
  }
  if (prepared.isFileDownload) {
    QueryResponse& received = query->response;
    received.downloadFile =
        std::make_shared<DownloadFileBuffer>(text::Utf16ToUtf8(prepared.downloadToPath));
    received.downloadFileStream =
        concurrency::streams::streambuf<std::uint8_t>(received.downloadFile);
    request.set_response_stream(received.downloadFileStream);
  }
  return request;
}

// The library's defaults, except that a download to a file moves its body in larger blocks: each
// block costs a hand-over between the library's threads, and with 64 KiB blocks a fast download
// spends more time handing over than writing. Progress is still reported after every block. The
// timeout is the library's own, named, since it alone ends headers that never end.
web::http::client::http_client_config ClientConfig(const QueryRequest& request) {
  constexpr std::size_t kDownloadBlock = 256 * 1024;
  web::http::client::http_client_config config;
  config.set_timeout(ResponseTimeout());
  if (request.isFileDownload) config.set_chunksize(kDownloadBlock);
  return config;
}

}  // namespace

void QueryEngine::RunDeprecated(std::u16string_view method, std::u16string_view address) {
  // The older form of "Run query" had no name; its events must be recreated by the game's author.
  owner.ReportError(
      (text::WideTextStream() << u"You ran a " << method << u" query on address " << address
                              << u" using a deprecated action. Please recreate it. Query aborted.")
          .str(),
      kRunningAQuery);
}

void QueryEngine::Run(const std::u16string& method, const std::u16string& address,
                      const std::u16string& name) {
  // Whatever happens now, the game prepares its next query from scratch.
  const std::shared_ptr<QueryRecord> query = std::exchange(next, std::make_shared<QueryRecord>());
  QueryRequest& request = query->request;

  if (!CanonicalMethod(method)) {
    owner.ReportError((text::WideTextStream()
                       << u"The method you specified (" << method
                       << u") is not valid. It must be GET, POST, PUT, DELETE, HEAD, OPTIONS, "
                          u"TRACE, CONNECT, MERGE, or PATCH.")
                          .str(),
                      kRunningAQuery);
    return;
  }
  if (!web::uri::validate(ToLibrary(address))) {
    owner.ReportError(
        (text::WideTextStream() << u"The URL to query " << name << u" is not valid.").str(),
        kRunningAQuery);
    return;
  }
  if (!name.empty()) {
    bool taken = false;
    running.ForEachNamed(u"", [&](const QueryRecord& other) {
      taken = taken || text::EqualsIgnoringAsciiCase(other.request.name, name);
    });
    if (taken) {
      owner.ReportError(
          (text::WideTextStream() << u"A query with name " << name << u" already exists.").str(),
          kRunningAQuery);
      return;
    }
  }
  if (request.bodyKind == BodyKind::PostParameters) {
    std::optional<std::u16string> body = JoinPostParameters(*request.postParameters);
    if (!body) {
      owner.ReportError(
          u"Something went wrong with concating/encoding the POST parameters. Query aborted.",
          kRunningAQuery);
      return;
    }
    request.bodyText = std::move(*body);
  }
  request.isFileDownload = !request.downloadToPath.empty();
  request.url = address;
  request.method = method;
  request.name = name;
  request.textLimit = TextResponseLimit();
  Start(query);
}

void QueryEngine::Start(std::shared_ptr<QueryRecord> query) {
  constexpr char16_t kBadAddress[] =
      u"An error ocurred; chances are the URL is incorrect. Make sure it starts with http:// or "
      u"https://.";
  std::unique_ptr<web::http::client::http_client> client;
  web::http::http_request request;
  try {
    // A client of its own per query; the library keeps what the running request needs.
    client = std::make_unique<web::http::client::http_client>(
        web::uri(ToLibrary(query->request.url)), ClientConfig(query->request));
    request = BuildRequest(query);
  } catch (const std::exception&) {
    owner.ReportError(kBadAddress, kRunningAQuery);
    return;
  }
  running.Add(query);
  try {
    pplx::task<web::http::http_response> response =
        client->request(request, query->transferSource.get_token());
    AttachResponseChain(owner, query, std::move(response));
  } catch (const std::exception&) {
    // With no chain to finish it, a query left in the list would hold up destruction for ever.
    running.Remove(query);
    owner.ReportError(kBadAddress, kRunningAQuery);
  }
}

}  // namespace fetchling::query
