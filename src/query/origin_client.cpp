#include "query/origin_client.hpp"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace fetchling::query {

OriginClient::OriginClient(const web::uri& origin,
                           const web::http::client::http_client_config& config)
    : client(origin, config) {}

void OriginClient::Turn::End() {
  if (const std::shared_ptr<OriginClient> owner = client.lock()) owner->End(*this);
}

OriginClient::Sending OriginClient::Request(web::http::http_request request,
                                            pplx::cancellation_token token) {
  const auto turn = std::make_shared<Turn>();
  turn->client = weak_from_this();
  bool inLine = false;
  {
    std::lock_guard<std::mutex> guard(mutex);
    inLine = onTheWire == kConnectionLimit;
    if (inLine) {
      turn->state = Turn::State::InLine;
      turn->request = std::move(request);
      turn->token = token;
      line.push_back(turn);
    } else {
      ++onTheWire;
    }
  }
  // Not the turn's state: once in line, another request's end may send it at any moment.
  if (!inLine) {
    try {
      return {client.request(request, token), turn};
    } catch (...) {
      End(*turn);
      throw;
    }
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
  return {pplx::create_task(turn->response), turn};
}

void OriginClient::End(Turn& turn) {
  std::shared_ptr<Turn> next;
  web::http::http_request request;
  {
    std::lock_guard<std::mutex> guard(mutex);
    const Turn::State was = std::exchange(turn.state, Turn::State::Over);
    if (was == Turn::State::InLine) {
      // It never had a place: the line only loses it.
      line.erase(std::find_if(line.begin(), line.end(), [&turn](const std::shared_ptr<Turn>& one) {
        return one.get() == &turn;
      }));
      return;
    }
    if (was == Turn::State::Over) return;
    if (line.empty()) {
      --onTheWire;
      return;
    }
    // The ended request's place goes to the first in line.
    next = line.front();
    line.pop_front();
    next->state = Turn::State::OnTheWire;
    request = std::move(next->request);
  }
  Send(next, std::move(request));
}

void OriginClient::Cancel(const std::shared_ptr<Turn>& turn) {
  {
    std::lock_guard<std::mutex> guard(mutex);
    if (turn->state != Turn::State::InLine) return;  // on the wire already, or over
    line.erase(std::find(line.begin(), line.end(), turn));
    turn->state = Turn::State::Over;
    turn->request = web::http::http_request();
  }
  // The failure the library gives for a cancelled request, so that it reads the same.
  turn->response.set_exception(std::make_exception_ptr(web::http::http_exception(
      static_cast<int>(std::errc::operation_canceled), std::generic_category())));
}

void OriginClient::Send(const std::shared_ptr<Turn>& turn, web::http::http_request request) {
  const pplx::task_completion_event<web::http::http_response> response = turn->response;
  try {
    client.request(request, turn->token)
        .then([response](pplx::task<web::http::http_response> sent) {
          try {
            response.set(sent.get());
          } catch (...) {
            response.set_exception(std::current_exception());
          }
        });
  } catch (...) {
    response.set_exception(std::current_exception());
  }
}

}  // namespace fetchling::query
