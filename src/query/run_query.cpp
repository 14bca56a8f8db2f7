// Starting a query: the tests of method, address and name, the request, and its response chain.
#include <cpprest/http_client.h>
#include <cpprest/http_compression.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "query/client_settings.hpp"
#include "query/cookie_passing.hpp"
#include "query/download_redirects.hpp"
#include "query/entity_validator.hpp"
#include "query/library_text.hpp"
#include "query/post_parameters.hpp"
#include "query/proxy_setting.hpp"
#include "query/query_engine.hpp"
#include "query/response_chain.hpp"
#include "query/response_limits.hpp"
#include "query/target_validator_file.hpp"
#include "query/wire_address.hpp"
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

// gzip and deflate, which every server that compresses offers; decoded by the library.
std::vector<std::shared_ptr<web::http::compression::decompress_factory>> Decompressors() {
  namespace builtin = web::http::compression::builtin;
  std::vector<std::shared_ptr<web::http::compression::decompress_factory>> factories;
  for (const utility::char_t* algorithm : {builtin::algorithm::GZIP, builtin::algorithm::DEFLATE}) {
    // Nothing when the library was built without compression: the request then asks for none.
    if (auto factory = builtin::get_decompress_factory(algorithm)) factories.push_back(factory);
  }
  return factories;
}

// The request for a checked query, with its body and progress counting. Throws when the library
// refuses the address (a scheme other than http or https, no host) or the body.
// A redirect's hop may ask for a GET without the body (`asGet`).
web::http::http_request BuildRequest(const std::shared_ptr<QueryRecord>& query,
                                     bool asGet = false) {
  QueryRequest& prepared = query->request;
  const std::string_view method =
      asGet ? "GET" : CanonicalMethod(prepared.method).value();  // checked already
  web::http::http_request request(utility::conversions::to_string_t(std::string(method)));
  if (prepared.compressed && !prepared.resume) request.set_decompress_factories(Decompressors());
  for (const auto& [name, value] : prepared.headers) {
    request.headers().add(ToLibrary(name), ToLibrary(value));
  }
  // The library may hold the request after the query has ended: the handler does not keep it.
  const std::weak_ptr<QueryRecord> counted = query;
  const std::int32_t thisTry = query->tries;
  const std::uint32_t thisRequest = ++query->progress.requestsMade;
  request.set_progress_handler(
      [counted, thisTry, thisRequest](web::http::message_direction::direction direction,
                                      utility::size64_t bytes) {
        const std::shared_ptr<QueryRecord> query = counted.lock();
        // A try that has ended counts for nothing in the next. The mark first: it is cleared
        // only once the next try is counted.
        if (!query || query->betweenTries || query->tries != thisTry) return;
        if (direction == web::http::message_direction::upload) {
          query->progress.bytesUploaded = bytes;
          return;
        }
        // A compressed body kept in memory is bounded by what it decodes to: a small body can
        // expand a thousandfold.
        if (direction == web::http::message_direction::decoded) {
          if (!query->request.isFileDownload && bytes > query->request.textLimit &&
              !query->tooLarge.exchange(true)) {
            query->transferSource.cancel();
          }
          return;
        }
        // Before the count: a game that sees bytes arrive may cancel, and must find the answer in.
        // Only for the latest request: an earlier hop's body may still be arriving.
        if (bytes > 0 && query->progress.requestsMade == thisRequest) {
          query->progress.bodyArrivingFor = thisRequest;
        }
        // A resumed download counts the part's bytes too, once its answer says how many.
        const bool offsetPending = query->request.isFileDownload && query->request.resume &&
                                   !query->progress.downloadOffsetKnown;
        if (!offsetPending) {
          query->progress.bytesDownloaded = query->progress.downloadOffset + bytes;
        }
        // A body kept in memory stops at the limit, before it can exhaust the host's memory.
        if (!query->request.isFileDownload && bytes > query->request.textLimit &&
            !query->tooLarge.exchange(true)) {
          query->transferSource.cancel();
        }
      });
  switch (asGet ? BodyKind::None : prepared.bodyKind) {
    case BodyKind::PostParameters:
    case BodyKind::Text:
      // Sent as UTF-8 with "; charset=utf-8" added; a type naming a charset already is refused.
      request.set_body(ToLibraryUtf16(prepared.bodyText), ToLibraryUtf16(prepared.contentType));
      break;
    case BodyKind::File:
    case BodyKind::Memory:
    case BodyKind::Multipart: {
      const utility::size64_t size = prepared.bodyStream.streambuf().size();
      request.set_body(prepared.bodyStream, size, ToLibrary(prepared.contentType));
      break;
    }
    case BodyKind::None:
      break;
  }
  if (prepared.isFileDownload) {
    QueryResponse& received = query->response;
    const std::string target = text::Utf16ToUtf8(prepared.downloadToPath);
    received.downloadFile = prepared.resume ? std::make_shared<DownloadFileBuffer>(
                                                  target, DownloadFileBuffer::Resumable())
                                            : std::make_shared<DownloadFileBuffer>(target);
    received.downloadFileStream =
        concurrency::streams::streambuf<std::uint8_t>(received.downloadFile);
    request.set_response_stream(received.downloadFileStream);
    // The object's condition replaces the game's header of that name.
    if (const std::optional<EntityValidator>& validator = prepared.sentValidator) {
      const utility::string_t name = ConditionHeaderName(*validator);
      request.headers().remove(name);
      request.headers().add(name, utility::conversions::to_string_t(validator->value));
    }
    // Only the rest of a partial file is asked for; the object's range replaces the game's.
    if (const std::uint64_t partBytes = received.downloadFile->PartBytes(); partBytes > 0) {
      request.headers().remove(web::http::header_names::range);
      request.headers().add(
          web::http::header_names::range,
          utility::conversions::to_string_t("bytes=" + std::to_string(partBytes) + "-"));
      // A file that changed since the part was made comes whole (200), replacing the part.
      const std::string& validator = received.downloadFile->SavedValidator();
      if (!validator.empty()) {
        request.headers().remove(web::http::header_names::if_range);
        request.headers().add(web::http::header_names::if_range,
                              utility::conversions::to_string_t(validator));
      }
    }
  }
  return request;
}

// Scheme, host and port of `address`: what one client serves.
web::uri Origin(const web::uri& address) {
  web::uri_builder origin;
  origin.set_scheme(address.scheme()).set_host(address.host());
  if (address.port() > 0) origin.set_port(address.port());
  return origin.to_uri();
}

// The size of the request's body, which the game reads as the upload's total.
std::uint64_t UploadTotal(const QueryRequest& prepared) {
  switch (prepared.bodyKind) {
    case BodyKind::PostParameters:
    case BodyKind::Text:
      return prepared.bodyText.size();
    case BodyKind::File:
    case BodyKind::Memory:
    case BodyKind::Multipart:
      return prepared.bodyStream.streambuf().size();
    case BodyKind::None:
      break;
  }
  return 0;
}

// The library refuses a text body whose type names a charset: it adds its own.
bool TextBodyNamesCharset(const QueryRequest& prepared) {
  const bool text =
      prepared.bodyKind == BodyKind::PostParameters || prepared.bodyKind == BodyKind::Text;
  return text && prepared.contentType.find(u"charset=") != std::u16string::npos;
}

// One try leaving its client's line (told to `departures`): its request made afresh (a body from a
// file or memory read again from its start) and sent through `library`, its redirects followed; or,
// with no library, the cancel that took it out of the line first. A failure is the task's; nothing
// is thrown.
pplx::task<web::http::http_response> SendTry(const std::shared_ptr<QueryRecord>& query,
                                             const std::shared_ptr<OriginClient::Turn>& turn,
                                             web::http::client::http_client* library,
                                             std::size_t limit,
                                             RunningQueries::Departures& departures) {
  try {
    // The first try's departure: from now on the query has progress to read.
    if (query->tries == 0) departures.Left(query);
    ++query->tries;
    query->betweenTries = false;
    // From here on the chain tells the client when the try has ended.
    query->turn = turn;
    concurrency::streams::istream& body = query->request.bodyStream;
    if (body.is_valid()) body.seek(0);
    web::http::http_request request = BuildRequest(query);
    if (library == nullptr) {
      // The failure the library gives for a cancelled request, so that it reads the same.
      throw web::http::http_exception(static_cast<int>(std::errc::operation_canceled),
                                      std::generic_category());
    }
    const web::uri address = WireAddress(web::uri(ToLibrary(query->request.url)));
    // The client serves the origin; the request names the rest of the address.
    request.set_request_uri(address.resource());
    // The jar's cookies as they are at this try.
    if (query->request.cookies) AddCookies(request, *query->request.cookies, address);
    pplx::task<web::http::http_response> sent =
        library->request(request, query->transferSource.get_token());
    // Its head come, the session of the first connection over HTTPS is there for the others.
    if (turn->First()) {
      sent.then([turn](const pplx::task<web::http::http_response>&) { turn->Answered(); });
    }
    return FollowRedirects(
        query, library->client_config(), [query](bool asGet) { return BuildRequest(query, asGet); },
        address, std::move(sent), limit);
  } catch (...) {
    return pplx::task_from_exception<web::http::http_response>(std::current_exception());
  }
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
                      kRunningAQuery, name);
    return;
  }
  if (!web::uri::validate(ToLibrary(address))) {
    owner.ReportError(
        (text::WideTextStream() << u"The URL to query " << name << u" is not valid.").str(),
        kRunningAQuery, name);
    return;
  }
  if (!name.empty() && running.HasName(name)) {
    owner.ReportError(
        (text::WideTextStream() << u"A query with name " << name << u" already exists.").str(),
        kRunningAQuery, name);
    return;
  }
  if (request.bodyKind == BodyKind::PostParameters) {
    std::optional<std::u16string> body = JoinPostParameters(*request.postParameters);
    if (!body) {
      owner.ReportError(
          u"Something went wrong with concating/encoding the POST parameters. Query aborted.",
          kRunningAQuery, name);
      return;
    }
    request.bodyText = std::move(*body);
  }
  if (request.bodyKind == BodyKind::Multipart && !PrepareForm(request, name)) return;
  request.isFileDownload = !request.downloadToPath.empty();
  request.url = address;
  request.method = method;
  request.name = name;
  request.textLimit = TextResponseLimit();
  request.errorStatusesAreErrors = settings.errorStatusesAreErrors;
  request.headers = defaultHeaders.Under(std::move(request.headers));
  if (request.isFileDownload && request.onlyIfChanged) {
    request.sentValidator = ReadTargetValidator(text::Utf16ToUtf8(request.downloadToPath));
  }
  request.proxy = proxy;
  if (settings.keepCookies) request.cookies = jar;
  Start(query);
}

std::shared_ptr<OriginClient> QueryEngine::ClientFor(const web::uri& address,
                                                     const ClientSettings& clientSettings) {
  const web::uri origin = Origin(address);
  std::shared_ptr<OriginClient>& client =
      clients[{FromLibrary(origin.to_string()), clientSettings}];
  // Throws for an address the library refuses: a scheme other than http or https, no host.
  if (!client) client = std::make_shared<OriginClient>(origin, clientSettings.Config(), timer);
  return client;
}

void QueryEngine::Start(std::shared_ptr<QueryRecord> query) {
  constexpr char16_t kBadAddress[] =
      u"An error ocurred; chances are the URL is incorrect. Make sure it starts with http:// or "
      u"https://.";
  std::shared_ptr<OriginClient> client;
  web::uri address;
  try {
    address = WireAddress(web::uri(ToLibrary(query->request.url)));
  } catch (const std::exception&) {
    owner.ReportError(kBadAddress, kRunningAQuery, query->request.name);
    return;
  }
  auto proxyFor = ProxyFor(query->request.proxy, address);
  if (const auto* refusal = std::get_if<std::u16string>(&proxyFor)) {
    owner.ReportError(*refusal, kRunningAQuery, query->request.name);
    return;
  }
  query->request.proxy = std::get<ProxySetting>(std::move(proxyFor));
  const ClientSettings clientSettings(query->request);
  try {
    client = ClientFor(address, clientSettings);
  } catch (const std::exception&) {
    owner.ReportError(kBadAddress, kRunningAQuery, query->request.name);
    return;
  }
  // Refused by the library when the request is made, which is later, on another thread.
  if (TextBodyNamesCharset(query->request)) {
    owner.ReportError(kBadAddress, kRunningAQuery, query->request.name);
    return;
  }
  const std::size_t limit = query->request.maxRedirects
                                ? static_cast<std::size_t>(*query->request.maxRedirects)
                                : web::http::client::http_client_config().max_redirects();
  // Known from the start, as the game reads it while the query waits; each try starts from it.
  const std::uint64_t uploadTotal = UploadTotal(query->request);
  // Each try waits its turn on the client as no more than this; its request is made then, and
  // the running list told that the query has progress from now on.
  auto queue = [query, client, limit, uploadTotal,
                departures = running.DepartureBoard()](TryReady ready) {
    query->progress.uploadTotal = uploadTotal;
    client->Queue(
        [query, limit, departures, ready = std::move(ready)](
            const std::shared_ptr<OriginClient::Turn>& turn,
            web::http::client::http_client* library) {
          ready(SendTry(query, turn, library, limit, *departures));
        },
        query->transferSource.get_token());
  };
  running.AddWaiting(query, uploadTotal);
  try {
    SendTries(link, query, std::move(queue),
              query->request.retry.retries > 0 ? timer : std::shared_ptr<RetryTimer>());
  } catch (const std::exception&) {
    // With no chain to finish it, a query left in the list would hold up destruction for ever.
    running.Remove(query);
    owner.ReportError(kBadAddress, kRunningAQuery, query->request.name);
  }
}

void QueryEngine::Follow(std::shared_ptr<QueryRecord> query,
                         pplx::task<web::http::http_response> response) {
  running.Add(query);
  AttachResponseChain(link, std::move(query), std::move(response));
}

}  // namespace fetchling::query
