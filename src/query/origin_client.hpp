// One HTTP client per origin and client settings, shared by the queries of an object, so that
// they reuse its keep-alive connections instead of opening one each. It also bounds how many of
// its requests are on the wire at once: the HTTP library opens a connection for every request it
// is given, however many run, and a game that starts a thousand queries would open a thousand.
// The others wait their turn in order; a cancelled one goes at once, so that the library ends it.
#pragma once

#include <cpprest/http_client.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace fetchling::query {

class OriginClient : public std::enable_shared_from_this<OriginClient> {
 public:
  // The most requests of one client on the wire at once, so the most connections it opens.
  static constexpr std::size_t kConnectionLimit = 32;

  // Throws, as the library does, when `origin` is not an http or https address with a host.
  OriginClient(const web::uri& origin, const web::http::client::http_client_config& config);

  // Sends `request` now, or once a request before it has ended. The task is the response's.
  pplx::task<web::http::http_response> Request(web::http::http_request request,
                                               pplx::cancellation_token token);
  // A request sent through Request has ended: its response was taken in whole, or it failed.
  void Ended();

 private:
  struct Waiting {
    web::http::http_request request;
    pplx::cancellation_token token;
    pplx::task_completion_event<web::http::http_response> response;
  };

  void Send(const std::shared_ptr<Waiting>& waiting);
  // Takes `waiting` out of the line, when it is still there, and sends it past the limit.
  void SendCancelled(const std::shared_ptr<Waiting>& waiting);

  web::http::client::http_client client;
  std::mutex mutex;
  std::size_t onTheWire = 0;
  std::deque<std::shared_ptr<Waiting>> line;
};

}  // namespace fetchling::query
