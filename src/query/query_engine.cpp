/*
 * Binds an engine to one owner and one set of settings.
 */
#include "query/query_engine.hpp"

namespace fetchling::query {

QueryEngine::QueryEngine(QueryOwner& owner, QuerySettings settings)
    : owner(owner), settings(settings) {}

}  // namespace fetchling::query
