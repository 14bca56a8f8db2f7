#include "shared/byte_output.hpp"

namespace fetchling::tools {

void WriteStandardStreamsAsBytes() {}  // they are bytes already

}  // namespace fetchling::tools
