#include "query/origin_client.hpp"

#include <algorithm>
#include <exception>

namespace fetchling::query {

OriginClient::OriginClient(const web::uri& origin,
                           const web::http::client::http_client_config& config)
    : client(origin, config) {}

pplx::task<web::http::http_response> OriginClient::Request(web::http::http_request request,
                                                           pplx::cancellation_token token) {
  std::shared_ptr<Waiting> waiting;
  {
    std::lock_guard<std::mutex> guard(mutex);
    if (onTheWire == kConnectionLimit) {
      waiting = std::make_shared<Waiting>(Waiting{std::move(request), token, {}});
      line.push_back(waiting);
    } else {
      ++onTheWire;
    }
  }
  if (!waiting) {
    try {
      return client.request(request, token);
    } catch (...) {
      Ended();
      throw;
    }
  }
  // Outside the lock: a token cancelled already runs the callback at once. Held weakly, since
  // the token outlives the wait and must not keep the request alive.
  const std::weak_ptr<OriginClient> self = weak_from_this();
  const std::weak_ptr<Waiting> cancelled = waiting;
  token.register_callback([self, cancelled] {
    const std::shared_ptr<OriginClient> client = self.lock();
    const std::shared_ptr<Waiting> which = cancelled.lock();
    if (client && which) client->SendCancelled(which);
  });
  return pplx::create_task(waiting->response);
}

void OriginClient::Ended() {
  std::shared_ptr<Waiting> next;
  {
    std::lock_guard<std::mutex> guard(mutex);
    if (line.empty()) {
      --onTheWire;
      return;
    }
    // The ended request's place goes to the first in line.
    next = line.front();
    line.pop_front();
  }
  Send(next);
}

void OriginClient::SendCancelled(const std::shared_ptr<Waiting>& waiting) {
  {
    std::lock_guard<std::mutex> guard(mutex);
    const auto found = std::find(line.begin(), line.end(), waiting);
    if (found == line.end()) return;  // on the wire already
    line.erase(found);
    ++onTheWire;
  }
  Send(waiting);
}

void OriginClient::Send(const std::shared_ptr<Waiting>& waiting) {
  const pplx::task_completion_event<web::http::http_response> response = waiting->response;
  try {
    client.request(waiting->request, waiting->token)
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
