// Whether an editor entry point answers: the definition is loaded and the host is compatible.
#pragma once

#include "editor/compatibility.hpp"
#include "fusion/host_formats.hpp"
#include "plugin/sdk.hpp"

namespace fetchling::plugin {

inline bool CanServe(const fusion::HostEditor* hostEditor) {
  return CurrentSdk() != nullptr && editor::IsCompatibleHost(hostEditor);
}

}  // namespace fetchling::plugin
