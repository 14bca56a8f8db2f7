#include <csignal>

#include "serve/stop_requests.hpp"

namespace fetchling::tools {

// SIGINT and SIGTERM, blocked in every thread and taken by sigwait.
struct StopRequests::State {
  sigset_t set;
  sigset_t previous;
};

StopRequests::StopRequests() : state_(std::make_unique<State>()) {
  sigemptyset(&state_->set);
  sigaddset(&state_->set, SIGINT);
  sigaddset(&state_->set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &state_->set, &state_->previous);
}

StopRequests::~StopRequests() {
  pthread_sigmask(SIG_SETMASK, &state_->previous, nullptr);
}

std::string StopRequests::Wait() const {
  int signal = 0;
  sigwait(&state_->set, &signal);
  return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

}  // namespace fetchling::tools
