// The values the host hands to SetPropValue, read by their class code.
#pragma once

#include <optional>
#include <string>

#include "fusion/host_formats.hpp"

namespace fetchling::editor {

// The bytes a host value carries: 4 bytes of "INT ", "DWRD" and "FLOT", 8 of "SIZE", "DBLE" and
// "INT2", the text and its zero byte of "STRA", the counted bytes of "DATA" (or, when
// `dataIsText`, the text they start with and one zero byte). "STRW" and any other code show a
// box and give nothing.
std::optional<std::string> PayloadOf(const fusion::Prop& value, bool dataIsText);

}  // namespace fetchling::editor
