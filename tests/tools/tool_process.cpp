#include "tools/tool_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace fetchling_test {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  return {ends[0], ends[1]};
}

// posix_spawn's file actions, released whatever happens.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// A pseudo-terminal: the child writes to `write`, the test reads `read`, which ends (EIO) once
// the child has closed its side. Raw, so that line ends are not turned into CR LF.
Pipe MakeTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) throw std::system_error(errno, std::generic_category(), "posix_openpt");
  const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
  const int slave = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  termios mode{};
  if (slave < 0 || tcgetattr(slave, &mode) != 0) {
    const int error = errno;
    close(master);
    if (slave >= 0) close(slave);
    throw std::system_error(error, std::generic_category(), "pseudo-terminal");
  }
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  return {master, slave};
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args, StdoutTo stdoutTo,
                         const std::string& program) {
  const Pipe out = stdoutTo == StdoutTo::kTerminal ? MakeTerminal() : MakePipe();
  const Pipe err = MakePipe();
  out_ = out.read;
  err_ = err.read;
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.get(), err.write, STDERR_FILENO);
  std::vector<std::string> command{program};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int failed = posix_spawn(&pid_, argv[0], actions.get(), nullptr, argv.data(), environ);
  close(out.write);
  close(err.write);
  if (failed != 0) {
    close(out_);
    close(err_);
    throw std::system_error(failed, std::generic_category(), "posix_spawn");
  }
}

ToolProcess::~ToolProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

bool ToolProcess::Pump(std::chrono::steady_clock::time_point deadline) {
  pollfd streams[] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  std::string* texts[] = {&outcome_.out, &outcome_.err};
  if (out_ < 0 && err_ < 0) return false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return true;
  if (poll(streams, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
    throw std::system_error(errno, std::generic_category(), "poll");
  }
  for (int i = 0; i < 2; ++i) {
    if (streams[i].fd < 0 || streams[i].revents == 0) continue;
    char buffer[65536];
    const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      texts[i]->append(buffer, static_cast<std::size_t>(got));
    } else {
      close(streams[i].fd);
      (i == 0 ? out_ : err_) = -1;
    }
  }
  return true;
}

std::optional<std::string> ToolProcess::FirstLine(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (outcome_.out.find('\n') == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline || !Pump(deadline)) return std::nullopt;
  }
  return outcome_.out.substr(0, outcome_.out.find('\n'));
}

void ToolProcess::Signal(int signal) const {
  kill(pid_, signal);
}

ToolOutcome ToolProcess::Finish(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (Pump(deadline)) {
    if (std::chrono::steady_clock::now() >= deadline)
      throw std::runtime_error("fetchling ran too long");
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  outcome_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome_;
}

ToolOutcome RunTool(const std::vector<std::string>& args, StdoutTo stdoutTo) {
  return ToolProcess(args, stdoutTo).Finish();
}

}  // namespace fetchling_test
