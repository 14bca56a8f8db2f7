// The numbers of the object's actions, conditions and expressions that the tools call.
#pragma once

#include "fetchling/object_numbers.hpp"

namespace fetchling::tools {

using namespace fetchling::object_numbers;

}  // namespace fetchling::tools
