#include "platform/resources.hpp"

namespace fetchling::platform {

std::optional<ByteView> FindLibraryResource(std::string_view type, int number) {
  // "#102" names resource 102, as the system reads such names.
  return FindLibraryResource(type, "#" + std::to_string(number));
}

}  // namespace fetchling::platform
