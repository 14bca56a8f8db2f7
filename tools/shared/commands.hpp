// The subcommands of `fetchling`. Each reads its own arguments and returns the exit status:
// 0 when all went well, 1 when the game saw a failure (an error event, a cancelled query, a wait
// that timed out). Usage faults and setup faults are thrown (UsageError, std::exception).
#pragma once

#include <string>
#include <vector>

namespace fetchling::tools {

int RunCommand(const std::vector<std::string>& args);
int PlayCommand(const std::vector<std::string>& args);
int InspectCommand(const std::vector<std::string>& args);
int ServeCommand(const std::vector<std::string>& args);

}  // namespace fetchling::tools
