#include <sys/random.h>

#include <cerrno>

#include "platform/random_bytes.hpp"

namespace fetchling::platform {

bool RandomBytes(void* bytes, std::size_t count) {
  auto* at = static_cast<unsigned char*>(bytes);
  while (count > 0) {
    // The kernel's generator; it only blocks before the system has gathered its first entropy.
    const ssize_t got = getrandom(at, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace fetchling::platform
