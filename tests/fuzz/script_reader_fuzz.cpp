// The scripts of `fetchling play` are files a person writes: any text is read into a script or
// refused with a ScriptError that names the place, never a fault or another exception. Scripts
// are checked against the object's own actions, conditions and expressions.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fusion_host/plugin.hpp"
#include "play/script.hpp"
#include "shared/ace_catalog.hpp"

namespace {

// The object's own definition has three properties, all check boxes.
constexpr unsigned kPropertyCount = 3;

const fetchling::tools::AceCatalog& Catalog() {
  static fusion_host::Plugin plugin(FETCHLING_LIBRARY_PATH);
  static const fetchling::tools::AceCatalog catalog = [] {
    if (plugin.Initialize() != 0) __builtin_trap();
    return fetchling::tools::AceCatalog(plugin);
  }();
  return catalog;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  Catalog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::map<std::string, std::string> variables = {{"SCRIPT_DIR", "/games/demo"},
                                                               {"BASE", "http://127.0.0.1:1"}};
  try {
    fetchling::tools::ReadScript(std::string(reinterpret_cast<const char*>(data), size), Catalog(),
                                 kPropertyCount, variables);
  } catch (const fetchling::tools::ScriptError&) {
    // A refused script, as `fetchling play` reports it.
  }
  return 0;
}
