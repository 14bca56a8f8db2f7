// The way the response chains reach the object that ran their queries. The chains run on the HTTP
// library's threads and may end after the object has gone: a library that does not let go of a
// cancelled request is not waited for without bound. So the chains share this link, which the
// object cuts as it goes; from then on what they report reaches nothing.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>

#include "query/query_owner.hpp"
#include "query/query_record.hpp"

namespace fetchling::query {

class OwnerLink final : public QueryOwner {
 public:
  explicit OwnerLink(QueryOwner& owner) : owner_(&owner) {}

  using QueryOwner::ReportError;
  // Passed on to the owner while the link holds; dropped once it is cut.
  void ReportError(std::u16string_view text, std::u16string_view action,
                   std::u16string_view queryName) override;
  void FinishQuery(std::shared_ptr<QueryRecord> query) override;
  void FinishQueryThenReport(std::shared_ptr<QueryRecord> query, std::u16string_view text,
                             std::u16string_view action) override;

  // After it returns the owner is never called again. Waits for the calls already passed on,
  // which never wait for the network; the caller must not hold what those calls take.
  void Cut();

 private:
  // Calls reach(owner) unless the link is cut; the owner stays until it returns.
  template <typename Reach>
  void Pass(Reach reach);

  std::mutex mutex_;
  std::condition_variable lastCallLeft_;
  QueryOwner* owner_;  // null once cut
  int calls_ = 0;      // passed on and not yet returned
};

}  // namespace fetchling::query
