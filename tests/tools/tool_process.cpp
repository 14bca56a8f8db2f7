/*
 * Reads a child's output up to a deadline by calling the per-system Pump in a loop, until stdout
 * holds a whole line or both streams have ended and Reap can collect the status.
 */
#include "tools/tool_process.hpp"

#include <stdexcept>

namespace fetchling_test {

std::optional<std::string> ToolProcess::FirstLine(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (outcome_.out.find('\n') == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline || !Pump(deadline)) return std::nullopt;
  }
  // The line is copied and stays in outcome_, so a later Finish still returns it.
  return outcome_.out.substr(0, outcome_.out.find('\n'));
}

ToolOutcome ToolProcess::Finish(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (Pump(deadline)) {
    // The child is left running here; the destructor kills it.
    if (std::chrono::steady_clock::now() >= deadline)
      throw std::runtime_error("fetchling ran too long");
  }
  outcome_.status = Reap();
  return outcome_;
}

ToolOutcome RunTool(const std::vector<std::string>& args, StdoutTo stdoutTo) {
  return ToolProcess(args, stdoutTo).Finish();
}

}  // namespace fetchling_test
