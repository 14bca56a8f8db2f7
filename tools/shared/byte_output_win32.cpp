/*
 * Puts the descriptors behind stdout and stderr into binary mode for the whole process.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "shared/byte_output.hpp"

namespace fetchling::tools {

void WriteStandardStreamsAsBytes() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace fetchling::tools
