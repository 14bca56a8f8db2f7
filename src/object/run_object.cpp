#include "object/run_object.hpp"

#include <chrono>
#include <thread>

#include "editor/property_states.hpp"
#include "fetchling/object_numbers.hpp"

namespace fetchling::object {
namespace {

using namespace object_numbers;  // the conditions it raises and the properties it reads

constexpr std::chrono::milliseconds kDestroyWait{50};

// Without an editor data block every property keeps its default, off.
bool Checked(const fusion::EditData* editData, Property property) {
  return editData != nullptr && editor::IsPropertyChecked(editData, property);
}

}  // namespace

RunObject::RunObject(fusion::RunRecord* runRecord, const fusion::EditData* editData)
    : runRecord(runRecord),
      hostBridge(runRecord),
      deleteIncompleteDownloadsOnDestroy(Checked(editData, kDeleteIncompleteDownloadsOnDestroy)),
      queries(*this, query::QuerySettings{Checked(editData, kPermitDuplicatePostParams),
                                          Checked(editData, kErrorsWhenNoMatchingQueries),
                                          Checked(editData, kErrorStatusesAreErrors)}) {}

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
  // queued an event just before destruction began may still be asking for Rehandle.
  do {
    std::this_thread::sleep_for(kDestroyWait);
  } while (!RunningQueriesEmpty() || rehandlesInFlight != 0);
}

bool RunObject::RunningQueriesEmpty() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return queries.Running().Empty();
}

void RunObject::RegisterRunningQuery(std::shared_ptr<QueryRecord> query) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  queries.Running().Add(std::move(query));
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
  // The last touch of this object by the queueing thread: the destructor waits for it.
  --rehandlesInFlight;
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
  PendingEvent event = std::move(eventQueue.front());
  eventQueue.pop_front();
  guard.unlock();

  if (event.completedQuery) {
    HandleCompletion(std::move(event.completedQuery));
  } else {
    errorText = std::move(event.errorText);
    errorAction = std::move(event.errorAction);
    errorQueryName = std::move(event.errorQueryName);
    Raise(kOnErrorOccurred);
  }
  return 0;
}

void RunObject::HandleCompletion(std::shared_ptr<QueryRecord> query) {
  lastQuery = query;
  if (!query->failed && !query->cancelToken.is_canceled()) {
    // The destructor has taken the query out of the running list with the object.
    if (!Raise(kOnAnyQueryCompleted) || !Raise(kOnQueryWithPrefixCompleted)) return;
  }
  // Still counted as running while the game's events ran.
  queries.Running().Remove(query);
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
