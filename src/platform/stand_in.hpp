// Finds the services that the host process offers in place of the operating system.
#pragma once

#include "fusion/stand_in_system.hpp"

namespace fetchling::platform {

// The host process's stand-in services, or null when the process offers none.
const fusion::StandInSystem* StandIn();

}  // namespace fetchling::platform
