#include <windows.h>

#include <atomic>
#include <system_error>

#include "serve/stop_requests.hpp"

namespace fetchling::tools {
namespace {

constexpr DWORD kInputCheck = 100;  // ms between looks at a standard input that is a pipe

// The console calls its handlers on a thread of its own, with no context to pass: what they
// saw waits here for Wait().
std::atomic<const char*> consoleRequest{nullptr};
std::atomic<HANDLE> consoleRequested{nullptr};

BOOL WINAPI OnConsoleControl(DWORD event) {
  const char* name = event == CTRL_C_EVENT       ? "Ctrl+C"
                     : event == CTRL_BREAK_EVENT ? "Ctrl+Break"
                                                 : nullptr;
  if (name == nullptr) return FALSE;  // closing, logoff, shutdown: the default ends the process
  const char* none = nullptr;
  consoleRequest.compare_exchange_strong(none, name);
  SetEvent(consoleRequested.load());
  return TRUE;
}

enum class PipeState { kOpen, kEnded, kUnknown };

// Whether the pipe's writer has closed it; what it wrote is read and dropped. Not every pipe can
// be looked into: Wine's stand-ins for a POSIX pipe cannot.
PipeState LookInto(HANDLE pipe) {
  DWORD available = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
    return GetLastError() == ERROR_BROKEN_PIPE ? PipeState::kEnded : PipeState::kUnknown;
  }
  char ignored[4096];
  DWORD read = 0;
  if (available > 0) ReadFile(pipe, ignored, sizeof ignored, &read, nullptr);
  return PipeState::kOpen;
}

}  // namespace

struct StopRequests::State {
  HANDLE requested = nullptr;  // set by the console handler
  ~State() { CloseHandle(requested); }
};

StopRequests::StopRequests() : state_(std::make_unique<State>()) {
  state_->requested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (state_->requested == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "CreateEventW");
  }
  consoleRequested = state_->requested;
  // A process started in a new process group ignores Ctrl+C until it says otherwise.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

StopRequests::~StopRequests() {
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  consoleRequested = nullptr;
}

// A pipe cannot be waited on for its end, so it is looked at between waits for the console.
std::string StopRequests::Wait() const {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  bool watchInput =
      input != nullptr && input != INVALID_HANDLE_VALUE && GetFileType(input) == FILE_TYPE_PIPE;
  for (;;) {
    if (WaitForSingleObject(state_->requested, watchInput ? kInputCheck : INFINITE) ==
        WAIT_OBJECT_0) {
      return consoleRequest.load();
    }
    if (!watchInput) continue;
    const PipeState inputState = LookInto(input);
    if (inputState == PipeState::kEnded) return "the end of its input";
    watchInput = inputState == PipeState::kOpen;
  }
}

}  // namespace fetchling::tools
