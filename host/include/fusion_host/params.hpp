// Values the host hands to the plug-in as parameters, and what an expression answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace fusion_host {

// A text parameter that the host fails to supply (a null pointer).
struct NullText {};

using Param = std::variant<std::int32_t, float, std::u16string, NullText>;

struct ExpressionResult {
  std::uint16_t resultFlags = 0;       // as the plug-in left them in the run-time record
  std::int32_t integer = 0;            // the 32 bits returned, for every kind
  float number = 0.0f;                 // meaningful when the float flag is set
  std::optional<std::u16string> text;  // meaningful when the text flag is set; empty when null

  bool IsText() const;
  bool IsFloat() const;
};

}  // namespace fusion_host
