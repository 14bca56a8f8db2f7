// What the loopback server's connections share with it and with the test's thread: routes,
// requests received, open connections. Internal to the loopback server; every member is
// thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/loopback_server.hpp"

namespace fetchling::testing {

// One connection as the server sees it, to close it from any thread.
class ConnectionHandle {
 public:
  virtual ~ConnectionHandle() = default;
  // Closes the connection on its own strand, soon; returns at once.
  virtual void Shutdown() = 0;

  // Set by ServerState::Register under its lock, before anyone else can reach the connection.
  std::size_t ordinal = 0;
};

class ServerState {
 public:
  void Route(const std::string& path, Responder answer);
  void OnUnrouted(std::function<void(const ReceivedRequest&)> tell);
  void RouteStreaming(const std::string& path, SinkMaker makeSink);
  // The sink of a streaming route for the request's path; null when the path has none.
  std::unique_ptr<BodySink> SinkFor(const ReceivedRequest& head) const;
  // Runs the route for the request's path (404 text when none; 500 when the route throws), or
  // the sink's Finish when the body went to `sink`.
  Reply Answer(const ReceivedRequest& request, BodySink* sink = nullptr) const;

  void Record(ReceivedRequest request);
  std::vector<ReceivedRequest> Received() const;
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds bound) const;

  // Gives a new connection its ordinal (from 1) and counts it open; false when stopping.
  bool Register(const std::shared_ptr<ConnectionHandle>& connection);
  void Unregister(std::size_t ordinal);
  std::size_t OpenConnections() const;
  std::size_t AcceptedConnections() const;
  bool WaitForOpenConnections(std::size_t atMost, std::chrono::milliseconds bound) const;

  // Marks the server stopping; the connections open now. False when it was already stopping.
  bool BeginStop(std::vector<std::shared_ptr<ConnectionHandle>>& open);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Responder> routes_;
  std::map<std::string, SinkMaker> sinks_;
  std::function<void(const ReceivedRequest&)> unrouted_;
  std::vector<ReceivedRequest> received_;
  std::map<std::size_t, std::weak_ptr<ConnectionHandle>> open_;
  std::size_t accepted_ = 0;
  bool stopping_ = false;
};

}  // namespace fetchling::testing
