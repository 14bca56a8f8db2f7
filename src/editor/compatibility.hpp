// Whether the host editor is recent enough for the object.
#pragma once

#include "fusion/host_formats.hpp"

namespace fetchling::editor {

// The host's version query exists and reports build 254 or later of version 2 or later.
bool IsCompatibleHost(const fusion::HostEditor* hostEditor);

}  // namespace fetchling::editor
