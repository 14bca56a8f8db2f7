// Whether a routine can serve an entry as the definition declares it.
#pragma once

#include "definition/ace_info.hpp"
#include "definition/ace_kind.hpp"
#include "plugin/target.hpp"

namespace fetchling::plugin {

// True when the entry was read and declares the parameters and result the routine has. A
// definition file beside the library may declare an entry otherwise; the routine then does not
// serve it, and the entry runs the default routine of its kind.
bool Fits(const Signature& signature, definition::AceKind kind, const definition::AceInfo& info);

}  // namespace fetchling::plugin
