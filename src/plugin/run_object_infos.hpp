// What GetRunObjectInfos tells the host about the object.
#pragma once

#include "fusion/host_formats.hpp"
#include "plugin/sdk.hpp"

namespace fetchling::plugin {

// Fills the host's record from the loaded definition; false before it is loaded.
bool FillRunObjectInfos(fusion::RunObjectInfos& infos);
// The size of the editor data block for the properties of the definition.
std::uint16_t EditDataSize(const Sdk& sdk);

}  // namespace fetchling::plugin
