#include "query/running_queries.hpp"

#include <algorithm>

#include "text/ascii_case.hpp"

namespace fetchling::query {

void RunningQueries::Add(std::shared_ptr<QueryRecord> query) {
  if (!query->request.name.empty()) ++names_[text::LowerAscii(query->request.name)];
  queries_.push_back(std::move(query));
}

void RunningQueries::Remove(const std::shared_ptr<QueryRecord>& query) {
  const auto found = std::find(queries_.begin(), queries_.end(), query);
  if (found == queries_.end()) return;
  queries_.erase(found);
  if (query->request.name.empty()) return;
  const auto named = names_.find(text::LowerAscii(query->request.name));
  if (named != names_.end() && --named->second == 0) names_.erase(named);
}

bool RunningQueries::HasName(std::u16string_view name) const {
  return names_.count(text::LowerAscii(name)) != 0;
}

bool RunningQueries::NameStartsWith(const QueryRecord& query, std::u16string_view prefix) {
  return text::StartsWithIgnoringAsciiCase(query.request.name, prefix);
}

}  // namespace fetchling::query
