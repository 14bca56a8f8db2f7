/*
 * Passes reports to the owner with the mutex free, so that a slow call holds up no other. Pass
 * counts a call in under the lock, makes it, and counts it out; Cut clears the pointer and waits
 * until that count is zero.
 */
#include "query/owner_link.hpp"

#include <utility>

namespace fetchling::query {

template <typename Reach>
void OwnerLink::Pass(Reach reach) {
  QueryOwner* owner = nullptr;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (owner_ == nullptr) return;
    owner = owner_;
    ++calls_;
  }
  // Also when the call throws: Cut waits for this count.
  struct Leaving {
    OwnerLink& link;
    ~Leaving() {
      std::lock_guard<std::mutex> guard(link.mutex_);
      if (--link.calls_ == 0) link.lastCallLeft_.notify_all();
    }
  } leaving{*this};
  reach(*owner);
}

void OwnerLink::ReportError(std::u16string_view text, std::u16string_view action,
                            std::u16string_view queryName) {
  Pass([&](QueryOwner& owner) { owner.ReportError(text, action, queryName); });
}

void OwnerLink::FinishQuery(std::shared_ptr<QueryRecord> query) {
  Pass([&](QueryOwner& owner) { owner.FinishQuery(std::move(query)); });
}

void OwnerLink::FinishQueryThenReport(std::shared_ptr<QueryRecord> query, std::u16string_view text,
                                      std::u16string_view action) {
  Pass([&](QueryOwner& owner) { owner.FinishQueryThenReport(std::move(query), text, action); });
}

void OwnerLink::Cut() {
  std::unique_lock<std::mutex> guard(mutex_);
  // Cleared before the wait, so that new calls are turned away and the count can only fall. A
  // passed-on call that came here itself would wait for its own end.
  owner_ = nullptr;
  lastCallLeft_.wait(guard, [this] { return calls_ == 0; });
}

}  // namespace fetchling::query
