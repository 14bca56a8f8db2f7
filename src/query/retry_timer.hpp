// The waits between the tries of a query, on a thread of their own: the game's thread never
// sleeps, and the HTTP library's threads are not held. A wait ends when its time comes, or at
// once when the query is cancelled, and then nothing of it is left behind.
#pragma once

#include <pplx/pplxtasks.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace fetchling::query {

class RetryTimer {
 public:
  RetryTimer() = default;
  // Ends every wait still running as cancelled, and the thread.
  ~RetryTimer();
  RetryTimer(const RetryTimer&) = delete;
  RetryTimer& operator=(const RetryTimer&) = delete;

  // A task that completes after `wait`, or fails as the HTTP library's cancelled request does as
  // soon as `token` is cancelled (at once when it is already).
  pplx::task<void> Wait(std::chrono::milliseconds wait, const pplx::cancellation_token& token);

  // How many waits are running, for the tests of their end.
  std::size_t Waiting() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    Clock::time_point due;
    pplx::task_completion_event<void> done;
    pplx::cancellation_token token = pplx::cancellation_token::none();
    pplx::cancellation_token_registration registration;
  };

  void Run();
  // Lets go of the entry's cancel callback; outside the lock, as a running callback takes it.
  static void Forget(Entry& entry);
  // Takes the entry out and fails it as cancelled, when it is still there.
  void Cancel(std::uint64_t id);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t nextId_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // started by the first wait
};

}  // namespace fetchling::query
