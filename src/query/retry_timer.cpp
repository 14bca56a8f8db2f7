#include "query/retry_timer.hpp"

#include <cpprest/http_msg.h>

#include <exception>
#include <system_error>
#include <utility>
#include <vector>

namespace fetchling::query {
namespace {

// The failure the library gives for a cancelled request, so that a cancelled wait reads the same.
std::exception_ptr Cancelled() {
  return std::make_exception_ptr(web::http::http_exception(
      static_cast<int>(std::errc::operation_canceled), std::generic_category()));
}

}  // namespace

void RetryTimer::Forget(Entry& entry) {
  // None yet when the wait ended before Wait could keep it; Wait lets go of it then.
  if (entry.registration != pplx::cancellation_token_registration()) {
    entry.token.deregister_callback(entry.registration);
  }
}

RetryTimer::~RetryTimer() {
  std::map<std::uint64_t, Entry> left;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
    left = std::exchange(entries_, {});
  }
  changed_.notify_all();
  if (thread_.joinable()) {
    // The last owner may let go on this very thread, from a step that the wait set off.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  for (auto& [id, entry] : left) {
    Forget(entry);
    entry.done.set_exception(Cancelled());
  }
}

pplx::task<void> RetryTimer::Wait(std::chrono::milliseconds wait,
                                  const pplx::cancellation_token& token) {
  if (token.is_canceled()) return pplx::task_from_exception<void>(Cancelled());
  pplx::task_completion_event<void> done;
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (stopping_) return pplx::task_from_exception<void>(Cancelled());
    id = nextId_++;
    Entry& entry = entries_[id];
    entry.due = Clock::now() + wait;
    entry.done = done;
    entry.token = token;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
  if (token.is_cancelable()) {
    // Outside the lock: a token cancelled meanwhile runs the callback at once, which takes it.
    pplx::cancellation_token_registration registration =
        token.register_callback([this, id] { Cancel(id); });
    bool kept = false;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      const auto found = entries_.find(id);
      if (found != entries_.end()) {
        found->second.registration = registration;
        kept = true;
      }
    }
    // The wait ended already: its callback must not outlive it.
    if (!kept) token.deregister_callback(registration);
  }
  return pplx::create_task(done);
}

std::size_t RetryTimer::Waiting() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return entries_.size();
}

void RetryTimer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (entries_.empty()) {
      changed_.wait(lock, [this] { return stopping_ || !entries_.empty(); });
      continue;
    }
    auto first = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.due < first->second.due) first = it;
    }
    const Clock::time_point due = first->second.due;
    if (Clock::now() < due) {
      // Woken early by a new wait, a cancel or the end: look again.
      changed_.wait_until(lock, due);
      continue;
    }
    Entry entry = std::move(first->second);
    entries_.erase(first);
    lock.unlock();
    // Outside the lock: a callback running now waits for it.
    Forget(entry);
    entry.done.set();
    lock.lock();
  }
}

void RetryTimer::Cancel(std::uint64_t id) {
  Entry entry;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    entry = std::move(found->second);
    entries_.erase(found);
  }
  entry.done.set_exception(Cancelled());
}

}  // namespace fetchling::query
