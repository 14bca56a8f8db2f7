/*
 * Turns an expression's result into a GameValue and a GameValue into JSON. A missing text stays
 * distinct from an empty one on that path and prints as null, while TextOf makes both "".
 */
#include "shared/game_value.hpp"

#include "shared/json_text.hpp"
#include "text/utf.hpp"

namespace fetchling::tools {

GameValue ValueOf(const fusion_host::ExpressionResult& result) {
  if (result.IsText()) {
    // Naming the optional's type selects the variant's text alternative, here with nothing in it.
    if (!result.text) return std::optional<std::string>();
    return std::optional<std::string>(text::Utf16ToUtf8(*result.text));
  }
  if (result.IsFloat()) return result.number;
  return result.integer;
}

std::string TextOf(const fusion_host::ExpressionResult& result) {
  return result.IsText() && result.text ? text::Utf16ToUtf8(*result.text) : std::string();
}

std::string JsonOf(const GameValue& value) {
  if (const auto* truth = std::get_if<bool>(&value)) return *truth ? "true" : "false";
  if (const auto* integer = std::get_if<std::int32_t>(&value)) return std::to_string(*integer);
  if (const auto* number = std::get_if<float>(&value)) return JsonNumber(*number);
  // Only the text alternative is left here; a type added to GameValue needs its own test above, or
  // std::get throws.
  const auto& text = std::get<std::optional<std::string>>(value);
  return text ? JsonQuoted(*text) : "null";
}

}  // namespace fetchling::tools
