#include "query/origin_client.hpp"

#include <utility>
#include <vector>

#include "query/retry_timer.hpp"

namespace fetchling::query {

OriginClient::OriginClient(const web::uri& origin,
                           const web::http::client::http_client_config& config,
                           const std::shared_ptr<RetryTimer>& timer)
    : client(origin, config),
      timer(timer),
      limit(origin.scheme() == _XPLATSTR("https") ? 1 : kConnectionLimit) {}

void OriginClient::Turn::End() {
  if (const std::shared_ptr<OriginClient> owner = client.lock()) owner->End(*this);
}

void OriginClient::Turn::Answered() {
  if (!first) return;
  if (const std::shared_ptr<OriginClient> owner = client.lock()) owner->Open();
}

void OriginClient::Queue(Start start, const pplx::cancellation_token& token) {
  const auto turn = std::make_shared<Turn>();
  turn->client = weak_from_this();
  bool inLine = false;
  {
    std::lock_guard<std::mutex> guard(mutex);
    inLine = onTheWire >= limit;
    if (inLine) {
      turn->state = Turn::State::InLine;
      turn->start = std::move(start);
      line.push_back(turn);
    } else {
      turn->first = limit < kConnectionLimit;
      ++onTheWire;
    }
  }
  // Its time alone ends when it is answered, or ends, or at the latest after this (with no engine
  // left to run a timer, when it is answered or ends).
  if (const std::shared_ptr<RetryTimer> hold = turn->first ? timer.lock() : nullptr) {
    const std::weak_ptr<OriginClient> self = weak_from_this();
    hold->Wait(kFirstAlone, alone.get_token()).then([self](const pplx::task<void>& waited) {
      try {
        waited.get();
      } catch (...) {
        return;  // over another way, or the timer has gone, and with it the engine
      }
      if (const std::shared_ptr<OriginClient> owner = self.lock()) owner->Open();
    });
  }
  // Not the turn's state: once in line, another request's end may send it at any moment.
  if (!inLine) {
    // Handed to the pool: the request and its chain are made there, not in the game's action.
    try {
      Post(turn, std::move(start), true);
    } catch (...) {
      End(*turn);
      throw;
    }
    return;
  }
  // Outside the lock: a token cancelled already runs the callback at once. Held weakly, since
  // the token outlives the wait and must not keep the request alive.
  if (token.is_cancelable()) {
    const std::weak_ptr<OriginClient> self = weak_from_this();
    const std::weak_ptr<Turn> cancelled = turn;
    token.register_callback([self, cancelled] {
      const std::shared_ptr<OriginClient> owner = self.lock();
      const std::shared_ptr<Turn> which = cancelled.lock();
      if (owner && which) owner->Cancel(which);
    });
  }
}

void OriginClient::Open() {
  std::vector<std::shared_ptr<Turn>> going;
  {
    std::lock_guard<std::mutex> guard(mutex);
    if (limit == kConnectionLimit) return;
    limit = kConnectionLimit;
    while (onTheWire < limit && !line.empty()) {
      const std::shared_ptr<Turn> next = line.front();
      line.pop_front();
      if (next->state != Turn::State::InLine) continue;
      next->state = Turn::State::OnTheWire;
      ++onTheWire;
      going.push_back(next);
    }
  }
  alone.cancel();
  // Each on a pool thread of its own, as from Queue.
  for (const std::shared_ptr<Turn>& next : going) {
    try {
      Post(next, std::exchange(next->start, nullptr), true);
    } catch (...) {
      End(*next);
    }
  }
}

void OriginClient::End(Turn& turn) {
  // The first's end, answered or not, lets the others go.
  if (turn.first) Open();
  std::shared_ptr<Turn> next;
  {
    std::lock_guard<std::mutex> guard(mutex);
    const Turn::State was = std::exchange(turn.state, Turn::State::Over);
    // A turn still in line never had a place: it is passed over when the line reaches it.
    if (was != Turn::State::OnTheWire) return;
    // The ended request's place goes to the first in line that is still waiting.
    while (!line.empty() && !next) {
      if (line.front()->state == Turn::State::InLine) next = line.front();
      line.pop_front();
    }
    if (!next) {
      --onTheWire;
      return;
    }
    next->state = Turn::State::OnTheWire;
  }
  // On this thread: the end of a request comes from its chain, on a pool thread.
  std::exchange(next->start, nullptr)(next, &client);
}

void OriginClient::Cancel(const std::shared_ptr<Turn>& turn) {
  Start start;
  {
    std::lock_guard<std::mutex> guard(mutex);
    if (turn->state != Turn::State::InLine) return;  // on the wire already, or over
    turn->state = Turn::State::Over;
    start = std::exchange(turn->start, nullptr);
  }
  // The cancel comes on the game's thread; what follows it runs where the rest of chains do.
  Post(turn, std::move(start), false);
}

void OriginClient::Post(std::shared_ptr<Turn> turn, Start start, bool sent) {
  std::shared_ptr<OriginClient> self = sent ? shared_from_this() : nullptr;
  pplx::create_task([turn = std::move(turn), start = std::move(start), self = std::move(self)] {
    start(turn, self ? &self->client : nullptr);
  });
}

}  // namespace fetchling::query
