// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <limits>

#include "platform/random_bytes.hpp"

namespace fetchling::platform {

bool RandomBytes(void* bytes, std::size_t count) {
  auto* at = static_cast<unsigned char*>(bytes);
  while (count > 0) {
    const ULONG piece = static_cast<ULONG>(
        count < std::numeric_limits<ULONG>::max() ? count : std::numeric_limits<ULONG>::max());
    // The system's preferred generator, the one every secure use on Windows draws from.
    if (BCryptGenRandom(nullptr, at, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
    at += piece;
    count -= piece;
  }
  return true;
}

}  // namespace fetchling::platform
