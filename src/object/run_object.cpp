#include "object/run_object.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "editor/property_states.hpp"
#include "fetchling/object_numbers.hpp"

namespace fetchling::object {
namespace {

using namespace object_numbers;  // the conditions it raises and the properties it reads

constexpr std::chrono::milliseconds kDestroyWait{50};

}  // namespace

RunObject::RunObject(fusion::RunRecord* runRecord, const fusion::EditData* editData)
    : runRecord(runRecord), hostBridge(runRecord) {
  // Without an editor data block every property keeps its default, off.
  if (editData != nullptr) {
    permitDuplicatePostParams = editor::IsPropertyChecked(editData, kPermitDuplicatePostParams);
    errorsWhenNoMatchingQueries = editor::IsPropertyChecked(editData, kErrorsWhenNoMatchingQueries);
    deleteIncompleteDownloadsOnDestroy =
        editor::IsPropertyChecked(editData, kDeleteIncompleteDownloadsOnDestroy);
  }
  nextQuery = std::make_unique<QueryRecord>();
  lastQuery = std::make_unique<QueryRecord>();
}

RunObject::~RunObject() {
  isDestroying = true;
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Queued completions are dropped; their queries leave the running list with them.
    for (const PendingEvent& event : eventQueue) {
      // Nobody refers to such a query any more.
      const std::unique_ptr<QueryRecord> dropped(event.completedQuery);
      RemoveRunning(dropped.get());
    }
    eventQueue.clear();
    // The last query has finished already; it is deleted with the object, not waited for.
    RemoveRunning(lastQuery.get());
    // A copy: a cancel may end a query at once, and its FinishQuery changes the list.
    const std::vector<QueryRecord*> running = runningQueries;
    for (QueryRecord* query : running) {
      if (query->finished) continue;
      query->deleteIncompleteDownload = deleteIncompleteDownloadsOnDestroy;
      query->cancelSource.cancel();
    }
  }
  // Each cancelled query leaves the list through FinishQuery on its worker thread. A thread that
  // queued an event just before destruction began may still be asking for Rehandle.
  do {
    std::this_thread::sleep_for(kDestroyWait);
  } while (!RunningQueriesEmpty() || rehandlesInFlight != 0);
}

bool RunObject::RunningQueriesEmpty() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return runningQueries.empty();
}

void RunObject::RemoveRunning(QueryRecord* query) {
  const auto found = std::find(runningQueries.begin(), runningQueries.end(), query);
  if (found != runningQueries.end()) runningQueries.erase(found);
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

void RunObject::FinishQuery(QueryRecord* query) {
  query->finished = true;
  SettleDownload(*query);
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (isDestroying) {
      // Nothing refers to the record once its chain has ended.
      const std::unique_ptr<QueryRecord> ended(query);
      RemoveRunning(query);
      return;
    }
    eventQueue.push_back(PendingEvent{{}, {}, query});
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

  if (event.completedQuery != nullptr) {
    HandleCompletion(event.completedQuery);
  } else {
    errorText = std::move(event.errorText);
    errorAction = std::move(event.errorAction);
    Raise(kOnErrorOccurred);
  }
  return 0;
}

void RunObject::HandleCompletion(QueryRecord* query) {
  lastQuery.reset(query);
  if (!query->failed && !query->cancelToken.is_canceled()) {
    // The destructor has taken the query out of the running list with the object.
    if (!Raise(kOnAnyQueryCompleted) || !Raise(kOnQueryWithPrefixCompleted)) return;
  }
  // Still counted as running while the game's events ran.
  RemoveRunning(query);
}

bool RunObject::Raise(object_numbers::Condition condition) {
  const std::weak_ptr<char> stillAlive = alive;
  hostBridge.GenerateEvent(condition);
  return !stillAlive.expired();
}

void RunObject::ReportError(std::u16string_view text, std::u16string_view action) {
  if (isDestroying) return;
  QueueEvent(PendingEvent{std::u16string(text), std::u16string(action), nullptr});
}

void RunObject::ReportError(const text::WideTextStream& message, std::u16string_view action) {
  ReportError(message.str(), action);
}

}  // namespace fetchling::object
