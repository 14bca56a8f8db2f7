// The query layer of one object: the query being prepared, the running queries, and their
// progress and cancellation. It reaches its object only through QueryOwner. Everything here runs
// on the host's thread, except what the response chain does on the HTTP library's threads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "query/client_settings.hpp"
#include "query/origin_client.hpp"
#include "query/owner_link.hpp"
#include "query/query_owner.hpp"
#include "query/query_record.hpp"
#include "query/request_headers.hpp"
#include "query/retry_timer.hpp"
#include "query/running_queries.hpp"

namespace fetchling::query {

// The object's properties that change how queries behave.
struct QuerySettings {
  bool permitDuplicatePostParams = false;
  bool errorsWhenNoMatchingQueries = false;
  bool errorStatusesAreErrors = false;
  bool keepCookies = false;
};

class QueryEngine {
 public:
  QueryEngine(QueryOwner& owner, QuerySettings settings);
  ~QueryEngine() { Disown(); }
  QueryEngine(const QueryEngine&) = delete;
  QueryEngine& operator=(const QueryEngine&) = delete;

  // Preparing the next request.
  void AddPostParameter(std::u16string key, std::u16string value, bool encode,
                        std::u16string_view action);
  void SetBodyText(std::u16string body, std::u16string contentType);
  void SetBodyFile(const std::u16string& path, std::u16string contentType);
  void SetBodyMemory(std::int32_t address, std::int32_t size, std::u16string contentType);
  void SetDownloadToPath(const std::u16string& path);
  // A field of the next request's multipart form; a file is opened and measured now.
  void AddFormText(std::u16string name, std::u16string value);
  void AddFormFile(std::u16string name, const std::u16string& path, std::u16string fileName,
                   std::u16string contentType);
  void AddHeader(std::u16string name, std::u16string value);
  // The headers sent with every later query, until removed.
  void SetDefaultHeader(std::u16string name, std::u16string value);
  void RemoveDefaultHeader(std::u16string_view name);
  void RemoveAllDefaultHeaders();
  void SetTimeout(std::int32_t seconds);
  void SetMaxRedirects(std::int32_t redirects);
  void AcceptCompressed();
  void ResumeDownload();
  void RetryNext(std::int32_t retries, std::int32_t firstWaitMs);
  void RetryAnyMethod();
  void DownloadOnlyIfChanged();
  // The proxy of the queries run from now on; a refused one leaves the one set before.
  void SetProxy(std::u16string_view address, std::u16string_view user,
                std::u16string_view password);

  // Checks and starts the prepared query; the next one is prepared from scratch whatever happens.
  void Run(const std::u16string& method, const std::u16string& address, const std::u16string& name);
  void RunDeprecated(std::u16string_view method, std::u16string_view address);

  // Cancels the running queries whose name starts with `prefix`.
  void Cancel(std::u16string_view prefix, bool deleteIncomplete);
  // Cancels every running query that has not ended, for the object's destruction.
  void CancelAll(bool deleteIncomplete);

  // Progress of the running queries whose name starts with `prefix`.
  std::int32_t TotalQueries(std::u16string_view prefix);
  std::int32_t DownloadingQueries(std::u16string_view prefix);
  std::int32_t UploadingQueries(std::u16string_view prefix);
  float PercentDownloaded(std::u16string_view prefix);
  float PercentUploaded(std::u16string_view prefix);
  std::int32_t BytesDownloaded(std::u16string_view prefix);
  std::int32_t BytesUploaded(std::u16string_view prefix);

  // The object's cookies, kept between its queries when its settings say so.
  void ClearCookies();
  void SaveCookies(const std::u16string& path);
  void LoadCookies(const std::u16string& path);
  // The value of the cookie `name` that a query to `address` would send; empty when none would.
  std::u16string CookieValue(std::u16string_view name, const std::u16string& address) const;

  RunningQueries& Running() { return running; }
  // Puts a started query into the running list and chains its response to `response`, as a run
  // does once the library has the request.
  void Follow(std::shared_ptr<QueryRecord> query, pplx::task<web::http::http_response> response);
  // For the owner's end: from now on nothing that a query still running does reaches the owner.
  // Waits for calls to it already made from other threads; the caller must not hold the lock
  // that those calls take.
  void Disown() { link->Cut(); }

 private:
  // Registers a checked query, sends its request and chains its response.
  void Start(std::shared_ptr<QueryRecord> query);
  // Lays out the multipart body of a query about to run, with its boundary and content type;
  // false, after reporting, when it cannot be sent.
  bool PrepareForm(QueryRequest& request, const std::u16string& name);
  // The client shared by the queries to the origin of `address` with the settings of `request`.
  std::shared_ptr<OriginClient> ClientFor(const web::uri& address,
                                          const ClientSettings& clientSettings);

  QueryOwner& owner;
  // How the response chains, on other threads, reach the owner.
  const std::shared_ptr<OwnerLink> link = std::make_shared<OwnerLink>(owner);
  const QuerySettings settings;
  std::shared_ptr<QueryRecord> next = std::make_shared<QueryRecord>();
  DefaultHeaders defaultHeaders;
  // Unlike the other settings, it holds for every query run after it is set.
  ProxySetting proxy;
  RunningQueries running;
  // The waits between the tries of queries sent again; its thread starts with the first wait.
  // Declared after the link: it goes first, and its waits end as cancelled.
  const std::shared_ptr<RetryTimer> timer = std::make_shared<RetryTimer>();
  // Shared with the running queries' chains, which may outlive the engine.
  const std::shared_ptr<cookies::CookieJar> jar = std::make_shared<cookies::CookieJar>();
  // By origin and client settings.
  std::map<std::pair<std::u16string, ClientSettings>, std::shared_ptr<OriginClient>> clients;
};

}  // namespace fetchling::query
