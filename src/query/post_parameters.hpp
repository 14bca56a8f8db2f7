// The POST parameters as a form body: key=value pairs joined with '&', in key order, exactly as
// stored (nothing is encoded here).
#pragma once

#include <optional>
#include <string>

#include "query/query_record.hpp"

namespace fetchling::query {

// Nothing when the joined pairs are not valid in a URL query (a space, for instance).
std::optional<std::u16string> JoinPostParameters(const PostParameters& parameters);

}  // namespace fetchling::query
