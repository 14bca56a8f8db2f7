// One HTTP client per origin and client settings, shared by the queries of an object, so that
// they reuse its keep-alive connections instead of opening one each. It also bounds how many of
// its requests are on the wire at once: the HTTP library opens a connection for every request it
// is given, however many run, and a game that starts a thousand queries would open a thousand.
// The others wait their turn in order, as no more than a record and what makes their request:
// the request, its task and its chain are made only when the turn comes. A cancelled one leaves
// the line without being sent.
//
// Over HTTPS the first request goes on the wire alone, until it is answered or ends, or for at
// most kFirstAlone: the connections that the others open then resume the TLS session its handshake
// brought instead of each making a full handshake at the same moment.
#pragma once

#include <cpprest/http_client.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace fetchling::query {

class RetryTimer;

class OriginClient : public std::enable_shared_from_this<OriginClient> {
 public:
  // The most requests of one client on the wire at once, so the most connections it opens.
  static constexpr std::size_t kConnectionLimit = 32;
  // The longest the others wait for the first request over HTTPS: one that takes long to be
  // answered (a long poll) holds them no longer.
  static constexpr std::chrono::milliseconds kFirstAlone{1000};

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
    // The request's response has begun (its head has come): for the first over HTTPS, the others
    // go now.
    void Answered();
    // Whether the request is the first over HTTPS, which the others wait for.
    bool First() const { return first; }

   private:
    friend class OriginClient;
    enum class State { InLine, OnTheWire, Over };

    std::weak_ptr<OriginClient> client;
    bool first = false;
    State state = State::OnTheWire;  // under the client's mutex
    // While in line: what to do when it leaves.
    Start start;
  };

  // Throws, as the library does, when `origin` is not an http or https address with a host.
  // `timer` ends the first request's time alone over HTTPS; the client does not keep it alive.
  OriginClient(const web::uri& origin, const web::http::client::http_client_config& config,
               const std::shared_ptr<RetryTimer>& timer);

  // Runs `start` with the library's client on a pool thread now, when a place on the wire is
  // free, or once a request before it has ended; when `token` is cancelled before then, it leaves
  // the line and runs without one.
  void Queue(Start start, const pplx::cancellation_token& token);

 private:
  void End(Turn& turn);
  // Lifts the first request's time alone: the places it kept free go to those in line.
  void Open();
  // Takes `turn` out of the line, when it is still there, and runs its start without a client.
  void Cancel(const std::shared_ptr<Turn>& turn);
  // Runs `start` for `turn` on a pool thread, sent through the library's client or not.
  void Post(std::shared_ptr<Turn> turn, Start start, bool sent);

  web::http::client::http_client client;
  // Weak: a client outlives its engine in the chains of queries still running, and the waits of a
  // timer that went with it would end on a pool thread after the game's end.
  const std::weak_ptr<RetryTimer> timer;
  // Ends the wait for the first request's time alone once it is over another way, so that no wait
  // is left for the timer's end.
  pplx::cancellation_token_source alone;
  std::mutex mutex;
  std::size_t onTheWire = 0;
  // How many may be on the wire: one until the first over HTTPS has had its time alone.
  std::size_t limit;
  std::deque<std::shared_ptr<Turn>> line;
};

}  // namespace fetchling::query
