#include "query/download_redirects.hpp"

#include <optional>

#include "query/cookie_passing.hpp"
#include "query/inline_step.hpp"
#include "query/wire_address.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::query {
namespace {

using web::http::http_response;

struct Hop {
  web::uri address;
  bool asGet = false;
};

// Where a redirect sends the request, and how; nothing when it is not one to follow.
std::optional<Hop> NextHop(const QueryRecord& query, const web::uri& from,
                           const http_response& response) {
  const web::http::status_code status = response.status_code();
  const bool keepsMethod = status == 307 || status == 308;
  if (status != 301 && status != 302 && status != 303 && !keepsMethod) return std::nullopt;
  const auto location = response.headers().find(web::http::header_names::location);
  if (location == response.headers().end() || location->second.empty()) return std::nullopt;
  web::uri to;
  try {
    to = WireAddress(web::uri(from.resolve_uri(location->second)));
  } catch (const std::exception&) {
    return std::nullopt;  // an address that cannot be read is the game's to see
  }
  // As the library does: never from https down to http, and only to http or https.
  const utility::string_t http = _XPLATSTR("http");
  const utility::string_t https = _XPLATSTR("https");
  const bool downgrade = from.scheme() == https && to.scheme() == http;
  if (downgrade || (to.scheme() != http && to.scheme() != https)) return std::nullopt;
  const QueryRequest& request = query.request;
  // 303 asks for a GET, and a POST met with 301 or 302 becomes one, as browsers do it.
  const bool asGet =
      status == 303 ||
      (!keepsMethod && text::EqualsIgnoringAsciiCase(request.method, std::u16string(u"POST")));
  // A body read from a file, memory or a form's files has been sent and cannot be sent again.
  const bool streamBody = request.bodyKind == BodyKind::File ||
                          request.bodyKind == BodyKind::Memory ||
                          request.bodyKind == BodyKind::Multipart;
  if (!asGet && streamBody) return std::nullopt;
  return Hop{to, asGet};
}

// This hop's file is not the download's: what it got goes, a part file stays as it was.
void Abandon(const std::shared_ptr<DownloadFileBuffer>& file) {
  if (file->IsResumable()) {
    file->KeepPart();
  } else {
    file->Discard();
  }
}

// Given for the game's address only: once a redirect has left its origin, no later hop carries
// them, back at that origin or not, as browsers and curl do.
void DropCredentials(web::http::http_request& request) {
  for (const utility::char_t* name :
       {_XPLATSTR("Authorization"), _XPLATSTR("Cookie"), _XPLATSTR("Proxy-Authorization")}) {
    request.headers().remove(name);
  }
}

pplx::task<http_response> Follow(const std::shared_ptr<QueryRecord>& query,
                                 const web::http::client::http_client_config& config,
                                 const HopRequest& makeRequest, const web::uri& origin,
                                 const web::uri& address, pplx::task<http_response> sent,
                                 std::size_t limit, bool leftOrigin) {
  // On the thread that ends the library's task, which is one of the pool's.
  return ThenInline(sent, [query, config, makeRequest, origin, address, limit,
                           leftOrigin](http_response response) {
    const std::shared_ptr<cookies::CookieJar>& jar = query->request.cookies;
    // Every hop's cookies are kept, the redirects' too (a login often sets its cookie on one).
    if (jar) TakeCookies(response, *jar, address);
    const std::optional<Hop> next = limit == 0 ? std::nullopt : NextHop(*query, address, response);
    if (!next) return pplx::task_from_result(response);
    if (query->response.downloadFile) Abandon(query->response.downloadFile);
    const bool left = leftOrigin || !SameOrigin(origin, next->address);
    web::http::http_request request = makeRequest(next->asGet);
    if (left) DropCredentials(request);
    // The jar's own for the hop's address: only the cookies whose domain and path match it.
    if (jar) AddCookies(request, *jar, next->address);
    // A client of its own for each hop, as for the first.
    web::http::client::http_client client(next->address, config);
    pplx::task<http_response> hop = client.request(request, query->transferSource.get_token());
    return Follow(query, config, makeRequest, origin, next->address, std::move(hop), limit - 1,
                  left);
  });
}

}  // namespace

pplx::task<http_response> FollowRedirects(const std::shared_ptr<QueryRecord>& query,
                                          web::http::client::http_client_config config,
                                          HopRequest makeRequest, web::uri address,
                                          pplx::task<http_response> sent, std::size_t limit) {
  return Follow(query, config, makeRequest, address, address, std::move(sent), limit, false);
}

}  // namespace fetchling::query
