// Whether a routine can serve an entry as the definition declares it.
#pragma once

#include "frame/ace_info.hpp"
#include "frame/ace_kind.hpp"
#include "frame/target.hpp"

namespace fetchling::frame {

// True when the entry was read and declares the parameters and result the routine has. A
// definition file beside the library may declare an entry otherwise; the routine then does not
// serve it, and the entry runs the default routine of its kind.
bool Fits(const Signature& signature, AceKind kind, const AceInfo& info);

}  // namespace fetchling::frame
