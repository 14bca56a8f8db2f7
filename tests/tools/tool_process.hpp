// The `fetchling` program as a child process: started with its arguments, its stdout and stderr
// collected, its exit waited for with a bound. A child still running at the end is killed.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fetchling_test {

inline constexpr std::chrono::seconds kToolBound{60};

struct ToolOutcome {
  int status = -1;  // the exit code; on POSIX, 128 + the signal when a signal ended it
  std::string out;
  std::string err;
};

// Where the child's stdout goes: a pipe, or a terminal (a pseudo-terminal that passes the bytes
// through unchanged), for output that differs on a terminal. Only POSIX systems have such a
// terminal: a Windows console re-renders what it is given, so kTerminal throws there.
enum class StdoutTo { kPipe, kTerminal };
extern const bool kByteTerminals;  // whether StdoutTo::kTerminal is there

// How `fetchling serve` names the request that RequestStop() sends.
extern const char* const kStopRequestName;

class ToolProcess {
 public:
  // Starts `fetchling` (the built one unless `program` names a copy) with `args`; stdin is empty
  // (on Windows, a pipe that ends at RequestStop).
  explicit ToolProcess(const std::vector<std::string>& args, StdoutTo stdoutTo = StdoutTo::kPipe,
                       const std::string& program = FETCHLING_TOOL_PATH);
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // The first line of stdout, without its line end; nothing when stdout ended or `bound` passed
  // first.
  std::optional<std::string> FirstLine(std::chrono::milliseconds bound = kToolBound) {
    return Line(0, bound);
  }
  // The same for the line at `index` from 0.
  std::optional<std::string> Line(std::size_t index, std::chrono::milliseconds bound = kToolBound);
  // Asks the program to stop: SIGTERM on POSIX; on Windows, the end of its standard input.
  void RequestStop();
  // Reads both streams to their end and reaps the child; throws when `bound` passes first.
  ToolOutcome Finish(std::chrono::milliseconds bound = kToolBound);

 private:
  // Per system (tool_process_*.cpp): waits for output until `deadline` and appends it to
  // outcome_; false when both streams have ended.
  bool Pump(std::chrono::steady_clock::time_point deadline);
  // Per system: waits for the child's exit, once both streams have ended; its status.
  int Reap();

  struct Child;  // per system: the process and the ends of its pipes
  std::unique_ptr<Child> child_;
  ToolOutcome outcome_;
};

// Runs `fetchling` with `args` to its end.
ToolOutcome RunTool(const std::vector<std::string>& args, StdoutTo stdoutTo = StdoutTo::kPipe);

}  // namespace fetchling_test
