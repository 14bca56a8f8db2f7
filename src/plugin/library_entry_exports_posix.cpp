// The library's attach routine: here the platform layer finds the module from its own address
// when asked. Attaching succeeds always.
#include "platform/module.hpp"

namespace {

__attribute__((constructor)) void AttachLibrary() {
  fetchling::platform::RememberModule(nullptr);
}

}  // namespace
