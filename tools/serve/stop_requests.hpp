// What stops `fetchling serve` from outside: SIGINT or SIGTERM on POSIX systems; on Windows,
// which has no such signals, the console's Ctrl+C and Ctrl+Break events (GenerateConsoleCtrlEvent
// sends them to a process group).
#pragma once

#include <memory>
#include <string>

namespace fetchling::tools {

class StopRequests {
 public:
  // Takes the requests over from the default handling (which would end the process at once).
  // Make it before the server starts its threads: on POSIX they inherit the signal mask.
  StopRequests();
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // Blocks until a request comes; returns its name ("SIGTERM", "Ctrl+Break", ...).
  std::string Wait() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fetchling::tools
