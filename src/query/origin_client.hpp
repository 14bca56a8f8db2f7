// One HTTP client per origin and client settings, shared by the queries of an object, so that
// they reuse its keep-alive connections instead of opening one each. It also bounds how many of
// its requests are on the wire at once: the HTTP library opens a connection for every request it
// is given, however many run, and a game that starts a thousand queries would open a thousand.
// The others wait their turn in order; a cancelled one leaves the line without being sent.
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

  // One request's place: in line, then on the wire, until it ends.
  class Turn {
   public:
    // The request has ended (its response was taken in whole, or it failed or was cancelled):
    // a place it held on the wire goes to the first in line; one still in line is left. Only
    // the first call counts.
    void End();

   private:
    friend class OriginClient;
    enum class State { InLine, OnTheWire, Over };

    std::weak_ptr<OriginClient> client;
    State state = State::OnTheWire;  // under the client's mutex
    // While in line: what to send when its turn comes.
    web::http::http_request request;
    pplx::cancellation_token token = pplx::cancellation_token::none();
    pplx::task_completion_event<web::http::http_response> response;
  };

  struct Sending {
    pplx::task<web::http::http_response> response;
    // To be ended once the response is over, whatever became of it.
    std::shared_ptr<Turn> turn;
  };

  // Throws, as the library does, when `origin` is not an http or https address with a host.
  OriginClient(const web::uri& origin, const web::http::client::http_client_config& config);

  // Sends `request` now, or once a request before it has ended; when `token` is cancelled
  // before then, it is never sent and its response fails as the library's cancelled one does.
  Sending Request(web::http::http_request request, pplx::cancellation_token token);

 private:
  void End(Turn& turn);
  // Takes `turn` out of the line, when it is still there, and fails its response.
  void Cancel(const std::shared_ptr<Turn>& turn);
  void Send(const std::shared_ptr<Turn>& turn, web::http::http_request request);

  web::http::client::http_client client;
  std::mutex mutex;
  std::size_t onTheWire = 0;
  std::deque<std::shared_ptr<Turn>> line;
};

}  // namespace fetchling::query
