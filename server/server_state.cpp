/*
 * Guards the routes, the received requests and the open connections with one mutex, and wakes
 * waiting threads through one condition variable. A request passes through SinkFor when its head
 * is in, then Answer, then Record. Callables are copied out under the lock and run after it is
 * released, so a route may call back into this object. Register and Unregister bracket a
 * connection's life until BeginStop bars new ones.
 */
#include "server/server_state.hpp"

#include <exception>

namespace fetchling::testing {

void ServerState::Route(const std::string& path, Responder answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A path lives in one table at a time, so the latest registration wins, whichever kind it is.
  sinks_.erase(path);
  routes_[path] = std::move(answer);
}

void ServerState::RouteStreaming(const std::string& path, SinkMaker makeSink) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_.erase(path);
  sinks_[path] = std::move(makeSink);
}

std::unique_ptr<BodySink> ServerState::SinkFor(const ReceivedRequest& head) const {
  SinkMaker make;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = sinks_.find(head.Path());
    if (found == sinks_.end()) return nullptr;
    make = found->second;
  }
  return make(head);
}

void ServerState::OnUnrouted(std::function<void(const ReceivedRequest&)> tell) {
  std::lock_guard<std::mutex> lock(mutex_);
  unrouted_ = std::move(tell);
}

Reply ServerState::Answer(const ReceivedRequest& request, BodySink* sink) const {
  const std::string path = request.Path();
  Responder answer;
  if (sink != nullptr) {
    // A sink that took the body also gives the reply, even if the path was routed anew since the
    // head arrived.
    answer = [sink](const ReceivedRequest& whole) { return sink->Finish(whole); };
  }
  std::function<void(const ReceivedRequest&)> unrouted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = routes_.find(path);
    if (!answer && found != routes_.end()) answer = found->second;
    unrouted = unrouted_;
  }
  Reply reply;
  if (!answer) {
    if (unrouted) unrouted(request);
    reply.status = 404;
    reply.body = "no route for " + path + "\n";
    return reply;
  }
  try {
    return answer(request);
  } catch (const std::exception& error) {
    reply.body = std::string("the route threw: ") + error.what() + "\n";
  } catch (...) {
    reply.body = "the route threw\n";
  }
  // Both handlers fall through to here; a normal return has already left with the route's own
  // reply.
  reply.status = 500;
  return reply;
}

void ServerState::Record(ReceivedRequest request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(std::move(request));
  }
  changed_.notify_all();
}

std::vector<ReceivedRequest> ServerState::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool ServerState::WaitForRequests(std::size_t count, std::chrono::milliseconds bound) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before sleeping, so requests recorded earlier count; false means that
  // `bound` ran out first.
  return changed_.wait_for(lock, bound, [&] { return received_.size() >= count; });
}

bool ServerState::Register(const std::shared_ptr<ConnectionHandle>& connection) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    connection->ordinal = ++accepted_;
    // Ordinals start at 1 and are not reused, as accepted_ only grows. The weak pointer leaves the
    // connection's lifetime to its own handlers.
    open_[accepted_] = connection;
  }
  changed_.notify_all();
  return true;
}

void ServerState::Unregister(std::size_t ordinal) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(ordinal);
  }
  changed_.notify_all();
}

std::size_t ServerState::OpenConnections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_.size();
}

std::size_t ServerState::AcceptedConnections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accepted_;
}

bool ServerState::WaitForOpenConnections(std::size_t atMost,
                                         std::chrono::milliseconds bound) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, bound, [&] { return open_.size() <= atMost; });
}

bool ServerState::BeginStop(std::vector<std::shared_ptr<ConnectionHandle>>& open) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return false;
  // Set under the lock that Register takes, so a connection is either listed here or refused
  // there.
  stopping_ = true;
  for (const auto& [ordinal, weak] : open_) {
    if (auto connection = weak.lock()) open.push_back(std::move(connection));
  }
  return true;
}

}  // namespace fetchling::testing
