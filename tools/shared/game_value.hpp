// What a game reads back from the object: a condition's truth, or an expression's integer,
// float or text (a text may be missing when the host had no string space for it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "fusion_host/params.hpp"

namespace fetchling::tools {

using GameValue = std::variant<bool, std::int32_t, float, std::optional<std::string>>;

GameValue ValueOf(const fusion_host::ExpressionResult& result);
// The text of a text result in UTF-8; "" for a missing text or another kind.
std::string TextOf(const fusion_host::ExpressionResult& result);
// As JSON: true/false, a number, a string or null.
std::string JsonOf(const GameValue& value);

}  // namespace fetchling::tools
