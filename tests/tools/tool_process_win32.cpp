#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tools/tool_process.hpp"

namespace fetchling_test {

const bool kByteTerminals = false;
const char* const kStopRequestName = "the end of its input";

namespace {

constexpr DWORD kReapBound = 60000;  // ms: the streams have ended, so the child is leaving

[[noreturn]] void Fail(const char* what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Handle& operator=(Handle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// A pipe of which the child inherits one end; the other stays with the test.
struct Pipe {
  Handle read;
  Handle write;
};

enum class ChildEnd { kRead, kWrite };

Pipe MakePipe(ChildEnd childEnd) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) Fail("CreatePipe");
  Pipe pipe{Handle(read), Handle(write)};
  const HANDLE ours = childEnd == ChildEnd::kWrite ? read : write;
  if (!SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0)) Fail("SetHandleInformation");
  return pipe;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// One argument as the C run time's parser reads it back: quoted when it has a space, a tab or
// a quote, or is empty; backslashes doubled only before a quote.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

}  // namespace

// Anonymous pipes cannot be waited on with a deadline: a thread per stream reads it to its end
// and hands what it read over here.
struct ToolProcess::Child {
  Handle process;
  Handle input;  // the write end of the child's standard input, which it never gets written
  std::mutex mutex;
  std::condition_variable changed;
  std::string arrived[2];
  bool ended[2] = {false, false};
  std::thread readers[2];

  void Read(int stream, Handle pipe) {
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(pipe.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
      const std::lock_guard<std::mutex> lock(mutex);
      arrived[stream].append(buffer, got);
      changed.notify_all();
    }
    const std::lock_guard<std::mutex> lock(mutex);
    ended[stream] = true;
    changed.notify_all();
  }
};

ToolProcess::ToolProcess(const std::vector<std::string>& args, StdoutTo stdoutTo,
                         const std::string& program)
    : child_(std::make_unique<Child>()) {
  if (stdoutTo == StdoutTo::kTerminal) {
    throw std::runtime_error("no byte-for-byte terminal on Windows (see kByteTerminals)");
  }
  Pipe in = MakePipe(ChildEnd::kRead);
  Pipe out = MakePipe(ChildEnd::kWrite);
  Pipe err = MakePipe(ChildEnd::kWrite);

  std::wstring commandLine = Quoted(Wide(program));
  for (const std::string& arg : args) commandLine += L" " + Quoted(Wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read.get();
  startup.hStdOutput = out.write.get();
  startup.hStdError = err.write.get();
  PROCESS_INFORMATION started{};
  // The child inherits every inheritable handle: only this thread starts children, and the
  // child's ends of earlier children's pipes are closed by then.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    Fail("CreateProcessW");
  }
  CloseHandle(started.hThread);
  child_->process = Handle(started.hProcess);
  child_->input = std::move(in.write);
  Child* child = child_.get();
  child_->readers[0] = std::thread(&Child::Read, child, 0, std::move(out.read));
  child_->readers[1] = std::thread(&Child::Read, child, 1, std::move(err.read));
}

ToolProcess::~ToolProcess() {
  if (child_->process.get() != nullptr &&
      WaitForSingleObject(child_->process.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(child_->process.get(), 1);
    WaitForSingleObject(child_->process.get(), INFINITE);
  }
  // The child's ends closed with it, so the readers come to the end of their streams.
  for (std::thread& reader : child_->readers) {
    if (reader.joinable()) reader.join();
  }
}

bool ToolProcess::Pump(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(child_->mutex);
  const auto ready = [this] {
    return !child_->arrived[0].empty() || !child_->arrived[1].empty() ||
           (child_->ended[0] && child_->ended[1]);
  };
  child_->changed.wait_until(lock, deadline, ready);
  outcome_.out += child_->arrived[0];
  outcome_.err += child_->arrived[1];
  child_->arrived[0].clear();
  child_->arrived[1].clear();
  return !(child_->ended[0] && child_->ended[1]);
}

// A console's Ctrl+Break would reach only processes of the sender's console, and Wine gives a
// test run from a pipe no console to share; the end of the child's input is a request too.
void ToolProcess::RequestStop() {
  child_->input = Handle();
}

int ToolProcess::Reap() {
  if (WaitForSingleObject(child_->process.get(), kReapBound) != WAIT_OBJECT_0) {
    throw std::runtime_error("fetchling closed its output but did not exit");
  }
  DWORD code = 0;
  GetExitCodeProcess(child_->process.get(), &code);
  child_->process = Handle();
  return static_cast<int>(code);
}

}  // namespace fetchling_test
