// The library's attach routine: on Windows the loader hands it the module handle, here the
// platform layer finds the module from its own address when asked. Attaching succeeds always.
#include "platform/module.hpp"

namespace {

__attribute__((constructor)) void AttachLibrary() {
  fetchling::platform::RememberModule();
}

}  // namespace
