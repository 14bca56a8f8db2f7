// The per-instance object: the game's side of its queries (the last completed query and the last
// error) over the query layer, which prepares, runs and cancels them. Worker threads hand their
// results to the host's thread through the event queue; Handle, on the host's thread, passes one
// event per frame to the game, or, when the game asks for it, every event waiting at that frame.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "fetchling/object_numbers.hpp"
#include "fusion/host_formats.hpp"
#include "json/parsed_json.hpp"
#include "object/host_bridge.hpp"
#include "object/pending_event.hpp"
#include "query/query_engine.hpp"
#include "query/query_owner.hpp"
#include "query/query_record.hpp"
#include "text/wide_text_stream.hpp"

namespace fetchling::object {

using query::QueryRecord;

class RunObject final : public query::QueryOwner {
 public:
  RunObject(fusion::RunRecord* runRecord, const fusion::EditData* editData);
  ~RunObject();
  RunObject(const RunObject&) = delete;
  RunObject& operator=(const RunObject&) = delete;

  // 0: call again next frame; 1: nothing to do until the next Rehandle.
  int Handle();
  // Appends an event; any thread.
  void QueueEvent(PendingEvent event);
  // Queues an error event for the game; any thread. Nothing is queued while destroying.
  void ReportError(std::u16string_view text, std::u16string_view action,
                   std::u16string_view queryName) override;
  void ReportError(std::u16string_view text, std::u16string_view action);
  void ReportError(const text::WideTextStream& message, std::u16string_view action);
  // Run by the query layer when a query ends, on a worker thread.
  void FinishQuery(std::shared_ptr<QueryRecord> query) override;
  void FinishQueryThenReport(std::shared_ptr<QueryRecord> query, std::u16string_view text,
                             std::u16string_view action) override;

  // Conditions.
  bool AlwaysTrue();
  bool LastQueryHadFileUpload();
  bool LastQueryHadFileDownload();
  bool LastQueryNameHasPrefix(const char16_t* prefix);
  bool JsonPathExists(const char16_t* path);

  // Expressions.
  HostText ErrorText();
  HostText ErrorAction();
  HostText ErrorQueryName();
  HostText RequestParam(const char16_t* key);
  HostText RequestQueryMethod();
  HostText RequestContentType();
  HostText ResponseContentType();
  HostText ResponseContent();
  HostText ResponseDownloadToPath();
  std::int32_t ResponseSizeInBytes();
  HostText UrlEncodeText(const char16_t* text);
  HostText UrlDecodeText(const char16_t* text);
  HostText StringReplace(const char16_t* text, const char16_t* from, const char16_t* to);
  std::int32_t RunningTotalQueries(const char16_t* prefix);
  std::int32_t RunningDownloadingQueries(const char16_t* prefix);
  std::int32_t RunningUploadingQueries(const char16_t* prefix);
  float RunningPercentDownloaded(const char16_t* prefix);
  float RunningPercentUploaded(const char16_t* prefix);
  std::int32_t RunningNumBytesDownloaded(const char16_t* prefix);
  std::int32_t RunningNumBytesUploaded(const char16_t* prefix);
  HostText QueryName();
  std::int32_t ResponseStatusCode();
  HostText ResponseStatusText();
  HostText ResponseHeader(const char16_t* name);
  HostText ResponseAllHeaders();
  std::int32_t ResponseBodyByteCount();
  HostText JsonText(const char16_t* path);
  float JsonNumber(const char16_t* path);
  std::int32_t JsonCount(const char16_t* path);
  HostText JsonMemberName(const char16_t* path, std::int32_t index);
  HostText JsonQuote(const char16_t* text);
  std::int32_t ResponseHeaderCount();
  HostText ResponseHeaderName(std::int32_t index);
  HostText ResponseHeaderValue(std::int32_t index);
  std::int32_t ResponseNotModified();
  HostText Cookie(const char16_t* name);

  // Actions.
  void AddQueryItem(const char16_t* key, const char16_t* value);
  void AddQueryItemEncoded(const char16_t* key, const char16_t* value);
  void SetBodyText(const char16_t* body, const char16_t* contentType);
  void SetBodyFile(const char16_t* path, const char16_t* contentType);
  void SetBodyMemory(std::int32_t address, std::int32_t size, const char16_t* contentType);
  void SetDownloadToPath(const char16_t* path);
  void RunQueryDeprecated(const char16_t* method, const char16_t* address);
  void RunQuery(const char16_t* method, const char16_t* address, const char16_t* name);
  void CancelQueries(const char16_t* prefix, std::int32_t deleteIncomplete);
  void AddRequestHeader(const char16_t* name, const char16_t* value);
  void SetTimeout(std::int32_t seconds);
  void SetMaxRedirects(std::int32_t redirects);
  void AcceptCompressed();
  void ResumeDownload();
  void SetProxy(const char16_t* address, const char16_t* user, const char16_t* password);
  void CopyBodyToMemory(std::int32_t address, std::int32_t maximum);
  void RetryNextQuery(std::int32_t retries, std::int32_t firstWaitMs);
  void RetryAnyMethod();
  void SetDefaultHeader(const char16_t* name, const char16_t* value);
  void RemoveDefaultHeader(const char16_t* name);
  void RemoveAllDefaultHeaders();
  void DownloadOnlyIfChanged();
  void ClearCookies();
  void SaveCookies(const char16_t* path);
  void LoadCookies(const char16_t* path);
  void AddFormTextField(const char16_t* name, const char16_t* value);
  void AddFormFileField(const char16_t* name, const char16_t* path, const char16_t* fileName,
                        const char16_t* contentType);

  // Puts a started query into the running list, under the lock: worker threads take queries out
  // of it while the object is being destroyed.
  void RegisterRunningQuery(std::shared_ptr<QueryRecord> query);
  // The same, with its response chained to `response` as the HTTP library's would be.
  void RegisterRunningQuery(std::shared_ptr<QueryRecord> query,
                            pplx::task<web::http::http_response> response);

 private:
  // True, after reporting, when no query has completed yet.
  bool NoQueryCompleted(std::u16string_view action);
  // True, after reporting, when the last query's body went to a file rather than into memory.
  bool BodyNotInMemory(std::u16string_view action);
  // The same, said of its text.
  bool TextNotInMemory(std::u16string_view action);
  // The last response's JSON, parsed on the first reading and kept with the query; null when
  // there is none, which only that first reading reports.
  const json::ParsedJson* LastQueryJson();
  std::shared_ptr<const json::ParsedJson> ParseLastResponse();
  struct JsonFound {
    const json::ParsedJson* document = nullptr;
    const json::JsonNode* value = nullptr;  // null: nothing at the path
  };
  // The value at the game's path, after reporting a path that is not one.
  JsonFound JsonAt(const char16_t* path);
  // Raise the conditions of one event; false when the game's handler destroyed the object.
  bool Deliver(PendingEvent event);
  bool HandleCompletion(std::shared_ptr<QueryRecord> query);
  // Raises a condition; false when the game's handler destroyed the object, which must then not
  // be touched again.
  bool Raise(object_numbers::Condition condition);
  // Queues a query's completion, and the error that follows it when there is one, at once.
  void QueueCompletion(std::shared_ptr<QueryRecord> query, std::optional<PendingEvent> error);
  void RehandleAfterQueueing();

  // The host's record is reached through the bridge, which keeps it.
  HostBridge hostBridge;
  std::u16string errorText;
  std::u16string errorAction;
  std::u16string errorQueryName;
  std::deque<PendingEvent> eventQueue;
  // Guards eventQueue, and the running queries against the worker threads.
  std::recursive_mutex lock;
  // A record that never ran until the first query completes.
  std::shared_ptr<QueryRecord> lastQuery = std::make_shared<QueryRecord>();
  bool deleteIncompleteDownloadsOnDestroy = false;
  // Handle raises every event queued before the frame instead of one.
  bool deliverEveryPendingEvent = false;
  std::atomic<bool> isDestroying{false};
  query::QueryEngine queries;
  // Threads between queueing an event and the end of their Rehandle call; under the lock.
  int rehandlesInFlight = 0;
  // Wakes the destructor when the last running query or Rehandle call has left.
  std::condition_variable_any lastOneLeft;
  // Expires with the object: tells Handle that a game's handler destroyed it.
  std::shared_ptr<char> alive = std::make_shared<char>();
};

}  // namespace fetchling::object
