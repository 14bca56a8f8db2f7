/*
 * Builds whole lines, a final outcome and a one-call run from the bytes that Pump() appends to
 * outcome_. Line() only searches that text and removes nothing, so Finish() still returns the
 * output from its start. Finish() comes last: it pumps until both streams have ended, then reaps
 * the child.
 */
#include "tools/tool_process.hpp"

#include <stdexcept>

namespace fetchling_test {

std::optional<std::string> ToolProcess::Line(std::size_t index, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // Where the line at `index` starts, once the lines before it are whole.
  const auto start = [this](std::size_t line) -> std::optional<std::size_t> {
    std::size_t at = 0;
    for (std::size_t i = 0; i < line; ++i) {
      const std::size_t end = outcome_.out.find('\n', at);
      if (end == std::string::npos) return std::nullopt;
      at = end + 1;
    }
    return at;
  };
  for (;;) {
    if (const std::optional<std::size_t> at = start(index)) {
      const std::size_t end = outcome_.out.find('\n', *at);
      if (end != std::string::npos) return outcome_.out.substr(*at, end - *at);
    }
    // Checked after the search, so a line already collected is returned even when the deadline has
    // passed.
    if (std::chrono::steady_clock::now() >= deadline || !Pump(deadline)) return std::nullopt;
  }
}

ToolOutcome ToolProcess::Finish(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (Pump(deadline)) {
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
