// One HTTP client per origin and client settings, shared by the queries of an object, so that
// they reuse its keep-alive connections instead of opening one each. It also bounds how many of
// its requests are on the wire at once: the HTTP library opens a connection for every request it
// is given, however many run, and a game that starts a thousand queries would open a thousand.
// The others wait their turn in order, as no more than a record and what makes their request:
// the request, its task and its chain are made only when the turn comes. A cancelled one leaves
// the line without being sent.
#pragma once

#include <cpprest/http_client.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace fetchling::query {

class OriginClient : public std::enable_shared_from_this<OriginClient> {
 public:
  // The most requests of one client on the wire at once, so the most connections it opens.
  static constexpr std::size_t kConnectionLimit = 32;

  class Turn;
  // What a request does once it leaves the line, always on one of the task pool's threads, and
  // without throwing: `library` is the client to send it through now that its turn has come, or
  // null when it was cancelled first (its turn is over then).
  using Start = std::function<void(const std::shared_ptr<Turn>& turn,
                                   web::http::client::http_client* library)>;

  // One request's place: in line, then on the wire, until it ends.
  class Turn {
   public:
    // The request has ended (its response was taken in whole, or it failed or was cancelled):
    // a place it held on the wire goes to the first in line, whose start runs on this thread;
    // one still in line is left. Only the first call counts.
    void End();

   private:
    friend class OriginClient;
    enum class State { InLine, OnTheWire, Over };

    std::weak_ptr<OriginClient> client;
    State state = State::OnTheWire;  // under the client's mutex
    // While in line: what to do when it leaves.
    Start start;
  };

  // Throws, as the library does, when `origin` is not an http or https address with a host.
  OriginClient(const web::uri& origin, const web::http::client::http_client_config& config);

  // Runs `start` with the library's client on a pool thread now, when a place on the wire is
  // free, or once a request before it has ended; when `token` is cancelled before then, it leaves
  // the line and runs without one.
  void Queue(Start start, const pplx::cancellation_token& token);

 private:
  void End(Turn& turn);
  // Takes `turn` out of the line, when it is still there, and runs its start without a client.
  void Cancel(const std::shared_ptr<Turn>& turn);
  // Runs `start` for `turn` on a pool thread, sent through the library's client or not.
  void Post(std::shared_ptr<Turn> turn, Start start, bool sent);

  web::http::client::http_client client;
  std::mutex mutex;
  std::size_t onTheWire = 0;
  std::deque<std::shared_ptr<Turn>> line;
};

}  // namespace fetchling::query
