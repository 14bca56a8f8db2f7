/*
 * Holds shared ownership of the queries in the order they were added, with no check for
 * duplicates.
 */
#include "query/running_queries.hpp"

#include <algorithm>

#include "text/ascii_case.hpp"

namespace fetchling::query {

void RunningQueries::Add(std::shared_ptr<QueryRecord> query) {
  queries_.push_back(std::move(query));
}

void RunningQueries::Remove(const std::shared_ptr<QueryRecord>& query) {
  // Compares pointers, not names, so of two queries sharing a name only the given one goes.
  const auto found = std::find(queries_.begin(), queries_.end(), query);
  if (found != queries_.end()) queries_.erase(found);
}

bool RunningQueries::NameStartsWith(const QueryRecord& query, std::u16string_view prefix) {
  return text::StartsWithIgnoringAsciiCase(query.request.name, prefix);
}

}  // namespace fetchling::query
