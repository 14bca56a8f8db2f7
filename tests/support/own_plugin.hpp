// The built plug-in with the definition it carries, loaded and initialised once per program.
#pragma once

#include "fetchling/object_numbers.hpp"
#include "fusion_host/plugin.hpp"

namespace fetchling_test {

fusion_host::Plugin& OwnPlugin();

// The object's numbers, as its definition lists them.
using namespace fetchling::object_numbers;

}  // namespace fetchling_test
