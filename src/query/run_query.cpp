// Starting a query: the tests of method, address and name, the request, and its response chain.
#include <cpprest/http_client.h>

#include <array>
#include <optional>
#include <string_view>

#include "object/run_object.hpp"
#include "query/library_text.hpp"
#include "query/post_parameters.hpp"
#include "query/response_chain.hpp"
#include "query/response_limits.hpp"
#include "text/ascii_case.hpp"
#include "text/utf.hpp"

namespace fetchling::object {
namespace {

using query::BodyKind;
using query::kRunningAQuery;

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
web::http::http_request BuildRequest(QueryRecord& query) {
  const std::string_view method = CanonicalMethod(query.method).value();  // checked already
  web::http::http_request request(utility::conversions::to_string_t(std::string(method)));
  QueryRecord* const counted = &query;
  request.set_progress_handler(
      [counted](web::http::message_direction::direction direction, utility::size64_t bytes) {
        if (direction == web::http::message_direction::upload) {
          counted->bytesUploaded = bytes;
          return;
        }
        counted->bytesDownloaded = bytes;
        // A body kept in memory stops at the limit, before it can exhaust the host's memory.
        if (!counted->isFileDownload && bytes > counted->textLimit &&
            !counted->tooLarge.exchange(true)) {
          counted->transferSource.cancel();
        }
      });
  switch (query.bodyKind) {
    case BodyKind::PostParameters:
    case BodyKind::Text:
      // Sent as UTF-8 with "; charset=utf-8" added; a type naming a charset already is refused.
      request.set_body(query.requestBodyText, query.requestContentType);
      query.uploadTotal = query.requestBodyText.size();
      break;
    case BodyKind::File:
    case BodyKind::Memory: {
      const utility::size64_t size = query.requestBodyStream.streambuf().size();
      request.set_body(query.requestBodyStream, size, query::ToLibrary(query.requestContentType));
      query.uploadTotal = size;
      break;
    }
    case BodyKind::None:
      break;
  }
  if (query.isFileDownload) {
    query.downloadFile =
        std::make_shared<query::DownloadFileBuffer>(text::Utf16ToUtf8(query.downloadToPath));
    query.downloadFileStream = concurrency::streams::streambuf<std::uint8_t>(query.downloadFile);
    request.set_response_stream(query.downloadFileStream);
  }
  return request;
}

// The library's defaults, except that a download to a file moves its body in larger blocks: each
// block costs a hand-over between the library's threads, and with 64 KiB blocks a fast download
// spends more time handing over than writing. Progress is still reported after every block. The
// timeout is the library's own, named, since it alone ends headers that never end.
web::http::client::http_client_config ClientConfig(const QueryRecord& query) {
  constexpr std::size_t kDownloadBlock = 256 * 1024;
  web::http::client::http_client_config config;
  config.set_timeout(query::ResponseTimeout());
  if (query.isFileDownload) config.set_chunksize(kDownloadBlock);
  return config;
}

}  // namespace

void RunObject::RunQueryDeprecated(const char16_t* method, const char16_t* address) {
  // The older form of "Run query" had no name; its events must be recreated by the game's author.
  ReportError(text::WideTextStream() << u"You ran a " << method << u" query on address " << address
                                     << u" using a deprecated action. Please recreate it. Query "
                                        u"aborted.",
              kRunningAQuery);
}

void RunObject::RunQuery(const char16_t* methodText, const char16_t* addressText,
                         const char16_t* nameText) {
  const std::u16string method = methodText;
  const std::u16string address = addressText;
  const std::u16string name = nameText;
  // Whatever happens now, the game prepares its next query from scratch.
  std::unique_ptr<QueryRecord> query = std::exchange(nextQuery, std::make_unique<QueryRecord>());

  if (!CanonicalMethod(method)) {
    ReportError(text::WideTextStream()
                    << u"The method you specified (" << method
                    << u") is not valid. It must be GET, POST, PUT, DELETE, HEAD, OPTIONS, TRACE, "
                       u"CONNECT, MERGE, or PATCH.",
                kRunningAQuery);
    return;
  }
  if (!web::uri::validate(query::ToLibrary(address))) {
    ReportError(text::WideTextStream() << u"The URL to query " << name << u" is not valid.",
                kRunningAQuery);
    return;
  }
  if (!name.empty()) {
    for (const QueryRecord* running : runningQueries) {
      if (text::EqualsIgnoringAsciiCase(running->queryName, name)) {
        ReportError(text::WideTextStream() << u"A query with name " << name << u" already exists.",
                    kRunningAQuery);
        return;
      }
    }
  }
  if (query->bodyKind == BodyKind::PostParameters) {
    std::optional<std::u16string> body = query::JoinPostParameters(*query->postParameters);
    if (!body) {
      ReportError(
          u"Something went wrong with concating/encoding the POST parameters. Query "
          u"aborted.",
          kRunningAQuery);
      return;
    }
    query->requestBodyText = std::move(*body);
  }
  query->isFileDownload = !query->downloadToPath.empty();
  query->uploadStream = query->requestBodyStream;
  query->url = address;
  query->method = method;
  query->queryName = name;
  query->textLimit = query::TextResponseLimit();
  StartQuery(std::move(query));
}

void RunObject::StartQuery(std::unique_ptr<QueryRecord> query) {
  constexpr char16_t kBadAddress[] =
      u"An error ocurred; chances are the URL is incorrect. Make sure it starts with http:// or "
      u"https://.";
  std::unique_ptr<web::http::client::http_client> client;
  web::http::http_request request;
  try {
    // A client of its own per query; the library keeps what the running request needs.
    client = std::make_unique<web::http::client::http_client>(
        web::uri(query::ToLibrary(query->url)), ClientConfig(*query));
    request = BuildRequest(*query);
  } catch (const std::exception&) {
    ReportError(kBadAddress, kRunningAQuery);
    return;
  }
  RegisterRunningQuery(query.get());
  try {
    pplx::task<web::http::http_response> response =
        client->request(request, query->transferSource.get_token());
    query::AttachResponseChain(*this, *query, std::move(response));
  } catch (const std::exception&) {
    // With no chain to finish it, a query left in the list would hold up destruction for ever.
    {
      std::lock_guard<std::recursive_mutex> guard(lock);
      RemoveRunning(query.get());
    }
    ReportError(kBadAddress, kRunningAQuery);
    return;
  }
  // From here the chain owns the record until FinishQuery hands it back.
  query.release();
}

void RunObject::RegisterRunningQuery(QueryRecord* query) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  runningQueries.push_back(query);
}

}  // namespace fetchling::object
