// Starting a query: the tests of method, address and name, the request, and its response chain.
#include <cpprest/http_client.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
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
      request.set_body(prepared.bodyText, prepared.contentType);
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

// The settings of a query's client; queries share a client only when they agree on all of them.
// The library's defaults, except that a download to a file moves its body in larger blocks: each
// block costs a hand-over between the library's threads, and with 64 KiB blocks a fast download
// spends more time handing over than writing. Progress is still reported after every block. The
// timeout is the library's own, named, since it alone ends headers that never end.
struct ClientSettings {
  std::chrono::milliseconds timeout;
  std::size_t blockSize;

  explicit ClientSettings(const QueryRequest& request)
      : timeout(ResponseTimeout()), blockSize(request.isFileDownload ? 256 * 1024 : 0) {}

  web::http::client::http_client_config Config() const {
    web::http::client::http_client_config config;
    config.set_timeout(timeout);
    if (blockSize != 0) config.set_chunksize(blockSize);
    return config;
  }
  std::string Key() const {
    return std::to_string(timeout.count()) + " " + std::to_string(blockSize);
  }
};

// Scheme, user, host and port of `address`: what one client serves.
web::uri Origin(const web::uri& address) {
  web::uri_builder origin;
  origin.set_scheme(address.scheme()).set_user_info(address.user_info()).set_host(address.host());
  if (address.port() > 0) origin.set_port(address.port());
  return origin.to_uri();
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

std::shared_ptr<OriginClient> QueryEngine::ClientFor(const web::uri& address,
                                                     const QueryRequest& request) {
  const web::uri origin = Origin(address);
  const ClientSettings settings(request);
  std::shared_ptr<OriginClient>& client =
      clients[FromLibrary(origin.to_string()) + u" " + text::Utf8ToUtf16(settings.Key())];
  // Throws for an address the library refuses: a scheme other than http or https, no host.
  if (!client) client = std::make_shared<OriginClient>(origin, settings.Config());
  return client;
}

void QueryEngine::Start(std::shared_ptr<QueryRecord> query) {
  constexpr char16_t kBadAddress[] =
      u"An error ocurred; chances are the URL is incorrect. Make sure it starts with http:// or "
      u"https://.";
  std::shared_ptr<OriginClient> client;
  web::http::http_request request;
  try {
    const web::uri address(ToLibrary(query->request.url));
    client = ClientFor(address, query->request);
    request = BuildRequest(query);
    // The client serves the origin; the request names the rest of the address.
    request.set_request_uri(address.resource());
  } catch (const std::exception&) {
    owner.ReportError(kBadAddress, kRunningAQuery);
    return;
  }
  running.Add(query);
  try {
    pplx::task<web::http::http_response> response =
        client->Request(request, query->transferSource.get_token());
    // From here on the chain tells the client when the query has ended.
    query->client = client;
    AttachResponseChain(owner, query, std::move(response));
  } catch (const std::exception&) {
    // With no chain to finish it, a query left in the list would hold up destruction for ever.
    running.Remove(query);
    owner.ReportError(kBadAddress, kRunningAQuery);
  }
}

}  // namespace fetchling::query
