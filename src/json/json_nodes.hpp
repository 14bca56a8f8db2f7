// The nodes of a checked JSON text, laid out in one list of exactly the size its shape gives:
// the top value first, then each container's children side by side, containers in the order
// they open.
#pragma once

#include <string_view>
#include <vector>

#include "json/json_node.hpp"
#include "json/json_syntax.hpp"

namespace fetchling::json {

// `text` is JSON with the shape `shape` (ReadJsonShape's), shorter than JsonNode::kLargestSize.
std::vector<JsonNode> LayOutNodes(std::u16string_view text, const JsonShape& shape);

}  // namespace fetchling::json
