// The `fetchling` program as a child process: started with its arguments, its stdout and stderr
// collected, its exit waited for with a bound. A child still running at the end is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace fetchling_test {

inline constexpr std::chrono::seconds kToolBound{60};

struct ToolOutcome {
  int status = -1;  // the exit code; 128 + the signal when a signal ended it
  std::string out;
  std::string err;
};

// Where the child's stdout goes: a pipe, or a terminal (a pseudo-terminal that passes the bytes
// through unchanged), for output that differs on a terminal.
enum class StdoutTo { kPipe, kTerminal };

class ToolProcess {
 public:
  // Starts `fetchling` (the built one unless `program` names a copy) with `args`; stdin is empty.
  explicit ToolProcess(const std::vector<std::string>& args, StdoutTo stdoutTo = StdoutTo::kPipe,
                       const std::string& program = FETCHLING_TOOL_PATH);
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // The first line of stdout, without its line end; nothing when stdout ended or `bound` passed
  // first.
  std::optional<std::string> FirstLine(std::chrono::milliseconds bound = kToolBound);
  void Signal(int signal) const;
  // Reads both streams to their end and reaps the child; throws when `bound` passes first.
  ToolOutcome Finish(std::chrono::milliseconds bound = kToolBound);

 private:
  // Waits for output until `deadline`; false when both streams have ended.
  bool Pump(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  ToolOutcome outcome_;
};

// Runs `fetchling` with `args` to its end.
ToolOutcome RunTool(const std::vector<std::string>& args, StdoutTo stdoutTo = StdoutTo::kPipe);

}  // namespace fetchling_test
