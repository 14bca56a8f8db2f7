#include <windows.h>

#include <condition_variable>
#include <mutex>

#include "serve/stop_requests.hpp"

namespace fetchling::tools {
namespace {

// The console calls its handlers on a thread of its own, with no context to pass: what they
// saw waits here for Wait().
std::mutex requestMutex;
std::condition_variable requestArrived;
const char* request = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
  const char* name = event == CTRL_C_EVENT       ? "Ctrl+C"
                     : event == CTRL_BREAK_EVENT ? "Ctrl+Break"
                                                 : nullptr;
  if (name == nullptr) return FALSE;  // closing, logoff, shutdown: the default ends the process
  {
    const std::lock_guard<std::mutex> lock(requestMutex);
    if (request == nullptr) request = name;
  }
  requestArrived.notify_all();
  return TRUE;
}

}  // namespace

struct StopRequests::State {};

StopRequests::StopRequests() : state_(std::make_unique<State>()) {
  // A process started in a new process group ignores Ctrl+C until it says otherwise.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

StopRequests::~StopRequests() {
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

std::string StopRequests::Wait() const {
  std::unique_lock<std::mutex> lock(requestMutex);
  requestArrived.wait(lock, [] { return request != nullptr; });
  return request;
}

}  // namespace fetchling::tools
