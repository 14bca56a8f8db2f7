// What GetRunObjectInfos tells the host about the object.
#pragma once

#include "definition/json_document.hpp"
#include "fusion/host_formats.hpp"
#include "plugin/sdk.hpp"

namespace fetchling::plugin {

// Fills the host's record from the loaded definition; false before it is loaded.
bool FillRunObjectInfos(fusion::RunObjectInfos& infos);
// The size of the editor data block for `properties`, unbounded: the host's 16-bit field holds
// at most kMaxEditDataSize, and a definition that needs more is refused when it is loaded.
std::uint32_t EditDataSize(const definition::JsonValue& properties);
constexpr std::uint32_t kMaxEditDataSize = 0xFFFF;

}  // namespace fetchling::plugin
