// `fetchling serve` on Windows: the loopback server (Boost.Beast and OpenSSL) is built for Linux
// only. Windows runs of the games use the server of the Linux build, on the same machine.
#include <stdexcept>

#include "shared/commands.hpp"

namespace fetchling::tools {

int ServeCommand(const std::vector<std::string>& /*args*/) {
  throw std::runtime_error(
      "this build has no loopback server; run `fetchling serve` of the "
      "Linux build");
}

}  // namespace fetchling::tools
