// Where a download's file goes when its query ends: over the target, or away.
#pragma once

#include "query/query_owner.hpp"
#include "query/query_record.hpp"

namespace fetchling::query {

// Moves a download's file over its target when a 2xx body arrived whole; keeps an incomplete one
// the game asked to keep as TARGET.part; otherwise deletes it. Reports what fails to `owner`.
void SettleDownload(QueryOwner& owner, QueryRecord& query);

}  // namespace fetchling::query
