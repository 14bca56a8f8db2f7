// The definition document as a file beside the library may hold anything: the comment pass, the
// parser and the building of every table from it (language, ACE records, properties, menus) take
// any text without a fault. Each input is loaded and its record taken back again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fusion_host/system.hpp"
#include "plugin/sdk.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The boxes of a bad document are expected; they are kept from the terminal.
  const fusion_host::MessageBoxCapture boxes;
  fetchling::plugin::LoadAndDiscardDefinition(
      std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
