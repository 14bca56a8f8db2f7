// What stops `fetchling serve` from outside. On POSIX systems: SIGINT or SIGTERM. Windows has no
// such signals: there, the console's Ctrl+C and Ctrl+Break, and, when standard input is a pipe,
// its end (the way a program that started the server without a console stops it).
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
