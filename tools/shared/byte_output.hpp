// Standard output and standard error carry the program's bytes as they are. The C run time of
// Windows would turn each LF into CR LF (and a CR LF header line into CR CR LF), so a body would
// not come out as it arrived, nor the same as on other systems.
#pragma once

namespace fetchling::tools {

void WriteStandardStreamsAsBytes();

}  // namespace fetchling::tools
