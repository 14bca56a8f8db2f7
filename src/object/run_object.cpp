#include "object/run_object.hpp"

#include "editor/property_states.hpp"
#include "fetchling/object_numbers.hpp"
#include "query/response_limits.hpp"

namespace fetchling::object {
namespace {

using namespace object_numbers;  // the conditions it raises and the properties it reads

// Without an editor data block every property keeps its default, off.
bool Checked(const fusion::EditData* editData, Property property) {
  return editData != nullptr && editor::IsPropertyChecked(editData, property);
}

}  // namespace

RunObject::RunObject(fusion::RunRecord* runRecord, const fusion::EditData* editData)
    : hostBridge(runRecord),
      deleteIncompleteDownloadsOnDestroy(Checked(editData, kDeleteIncompleteDownloadsOnDestroy)),
      deliverEveryPendingEvent(Checked(editData, kDeliverEveryPendingEventEachFrame)),
      queries(*this, query::QuerySettings{Checked(editData, kPermitDuplicatePostParams),
                                          Checked(editData, kErrorsWhenNoMatchingQueries),
                                          Checked(editData, kErrorStatusesAreErrors),
                                          Checked(editData, kKeepCookiesBetweenQueries)}) {}

RunObject::~RunObject() {
  isDestroying = true;
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Queued completions are dropped; their queries leave the running list with them.
    for (const PendingEvent& event : eventQueue) {
      if (event.completedQuery) queries.Running().Remove(event.completedQuery);
    }
    eventQueue.clear();
    // The last query has finished already; it goes with the object, not waited for.
    queries.Running().Remove(lastQuery);
    queries.CancelAll(deleteIncompleteDownloadsOnDestroy);
  }
  // Each cancelled query leaves the list through FinishQuery on its worker thread. A thread that
  // queued an event just before destruction began may still be asking for Rehandle. Both say so
  // under the lock and wake this wait; with nothing running it does not wait. A query that the
  // HTTP library holds on to is not waited for past the bound: it ends on its own, its record kept
  // by its chain. A Rehandle call, which never waits for the network, is waited for.
  {
    std::unique_lock<std::recursive_mutex> guard(lock);
    lastOneLeft.wait_for(guard, query::DestructionWait(),
                         [this] { return queries.Running().Empty(); });
    lastOneLeft.wait(guard, [this] { return rehandlesInFlight == 0; });
  }
  // From here on the queries still running reach nothing of this object. Outside the lock, which
  // the calls they have under way take.
  queries.Disown();
}

void RunObject::RegisterRunningQuery(std::shared_ptr<QueryRecord> query) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  queries.Running().Add(std::move(query));
}

void RunObject::RegisterRunningQuery(std::shared_ptr<QueryRecord> query,
                                     pplx::task<web::http::http_response> response) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  queries.Follow(std::move(query), std::move(response));
}

void RunObject::QueueEvent(PendingEvent event) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    eventQueue.push_back(std::move(event));
    ++rehandlesInFlight;
  }
  RehandleAfterQueueing();
}

void RunObject::RehandleAfterQueueing() {
  hostBridge.Rehandle();
  // The last touch of this object by the queueing thread: the destructor waits for it. Under the
  // lock, so that the destructor cannot end between the count and the wake-up.
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (--rehandlesInFlight == 0 && isDestroying) lastOneLeft.notify_all();
}

void RunObject::FinishQuery(std::shared_ptr<QueryRecord> query) {
  QueueCompletion(std::move(query), std::nullopt);
}

void RunObject::FinishQueryThenReport(std::shared_ptr<QueryRecord> query, std::u16string_view text,
                                      std::u16string_view action) {
  PendingEvent error{std::u16string(text), std::u16string(action), query->request.name, nullptr};
  QueueCompletion(std::move(query), std::move(error));
}

void RunObject::QueueCompletion(std::shared_ptr<QueryRecord> query,
                                std::optional<PendingEvent> error) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (isDestroying) {
      // The destructor waits for the list to empty; errors reach nobody now.
      queries.Running().Remove(query);
      if (queries.Running().Empty()) lastOneLeft.notify_all();
      return;
    }
    eventQueue.push_back(PendingEvent{{}, {}, {}, std::move(query)});
    if (error) eventQueue.push_back(std::move(*error));
    ++rehandlesInFlight;
  }
  RehandleAfterQueueing();
}

int RunObject::Handle() {
  std::unique_lock<std::recursive_mutex> guard(lock, std::try_to_lock);
  // A worker thread holds the lock: the frame never waits for it.
  if (!guard.owns_lock()) return 0;
  if (eventQueue.empty()) return 1;
  // Events queued while this frame's are raised wait for the next frame: a frame's work is bounded.
  std::size_t toDeliver = deliverEveryPendingEvent ? eventQueue.size() : 1;
  do {
    PendingEvent event = std::move(eventQueue.front());
    eventQueue.pop_front();
    guard.unlock();
    // False when a handler of the game destroyed the object: it must not be touched again. The
    // events still queued went with it.
    if (!Deliver(std::move(event))) return 0;
    // A worker thread holds the lock: the rest wait for the next frame.
  } while (--toDeliver > 0 && guard.try_lock() && !eventQueue.empty());
  return 0;
}

bool RunObject::Deliver(PendingEvent event) {
  if (event.completedQuery) return HandleCompletion(std::move(event.completedQuery));
  errorText = std::move(event.errorText);
  errorAction = std::move(event.errorAction);
  errorQueryName = std::move(event.errorQueryName);
  return Raise(kOnErrorOccurred);
}

bool RunObject::HandleCompletion(std::shared_ptr<QueryRecord> query) {
  lastQuery = query;
  if (!query->failed && !query->cancelToken.is_canceled()) {
    // The destructor has taken the query out of the running list with the object.
    if (!Raise(kOnAnyQueryCompleted) || !Raise(kOnQueryWithPrefixCompleted)) return false;
  }
  // Still counted as running while the game's events ran.
  queries.Running().Remove(query);
  return true;
}

bool RunObject::Raise(object_numbers::Condition condition) {
  const std::weak_ptr<char> stillAlive = alive;
  hostBridge.GenerateEvent(condition);
  return !stillAlive.expired();
}

void RunObject::ReportError(std::u16string_view text, std::u16string_view action,
                            std::u16string_view queryName) {
  if (isDestroying) return;
  QueueEvent(PendingEvent{std::u16string(text), std::u16string(action), std::u16string(queryName),
                          nullptr});
}

void RunObject::ReportError(std::u16string_view text, std::u16string_view action) {
  ReportError(text, action, {});
}

void RunObject::ReportError(const text::WideTextStream& message, std::u16string_view action) {
  ReportError(message.str(), action);
}

}  // namespace fetchling::object
