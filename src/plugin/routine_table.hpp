// The routine table: which of the object's routines answers each number of the definition.
#pragma once

#include "plugin/sdk.hpp"

namespace fetchling::plugin {

// Points each number's target at its routine. Run as each object is created: until then every
// number runs the default routine of its kind.
void WriteTargets(Sdk& sdk);

}  // namespace fetchling::plugin
