/*
 * Starts the tool with posix_spawn and carries its stdout and stderr back through pipes or a
 * pseudo-terminal. The constructor keeps the reading ends in child_, Pump polls them and sets each
 * to -1 when it ends, and Reap then collects the exit status and clears the pid. The destructor
 * uses those same -1 marks to see what is left to kill or close. RequestStop needs the pid, so it
 * comes before Finish.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "tools/tool_process.hpp"

extern char** environ;

namespace fetchling_test {

const bool kByteTerminals = true;
const char* const kStopRequestName = "SIGTERM";

struct ToolProcess::Child {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
};

namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int ends[2];
  // Close-on-exec keeps these descriptors out of other children, where a stray writing end would
  // keep the stream from ending. The dup2 copies made for the child do not carry the flag.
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
    // Saved first, because close may overwrite errno.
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
                         const std::string& program)
    : child_(std::make_unique<Child>()) {
  const Pipe out = stdoutTo == StdoutTo::kTerminal ? MakeTerminal() : MakePipe();
  const Pipe err = MakePipe();
  child_->out = out.read;
  child_->err = err.read;
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.get(), err.write, STDERR_FILENO);
  std::vector<std::string> command{program};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of command, so it must be complete by now and outlive the
  // spawn.
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int failed =
      posix_spawn(&child_->pid, argv[0], actions.get(), nullptr, argv.data(), environ);
  // The parent's copies have to go, or reading would never reach the end after the child exits.
  close(out.write);
  close(err.write);
  if (failed != 0) {
    // The destructor does not run for a constructor that throws, so the reading ends are closed
    // here.
    close(child_->out);
    close(child_->err);
    throw std::system_error(failed, std::generic_category(), "posix_spawn");
  }
}

ToolProcess::~ToolProcess() {
  // The pid is -1 once the child is reaped; passing that to kill would signal every process it may
  // reach.
  if (child_->pid > 0) {
    kill(child_->pid, SIGKILL);
    waitpid(child_->pid, nullptr, 0);
  }
  if (child_->out >= 0) close(child_->out);
  if (child_->err >= 0) close(child_->err);
}

bool ToolProcess::Pump(std::chrono::steady_clock::time_point deadline) {
  int* ends[] = {&child_->out, &child_->err};
  // poll skips a negative descriptor and leaves its revents at 0, so an ended stream needs no
  // special case.
  pollfd streams[] = {{child_->out, POLLIN, 0}, {child_->err, POLLIN, 0}};
  std::string* texts[] = {&outcome_.out, &outcome_.err};
  if (child_->out < 0 && child_->err < 0) return false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // Running out of time is not the end of the streams: the callers check the deadline themselves.
  if (left.count() <= 0) return true;
  // After an interrupted poll revents are still 0, so nothing is read and the caller tries again.
  if (poll(streams, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
    throw std::system_error(errno, std::generic_category(), "poll");
  }
  for (int i = 0; i < 2; ++i) {
    if (streams[i].fd < 0 || streams[i].revents == 0) continue;
    char buffer[65536];
    // A closed pipe gives 0 here and a closed terminal gives -1; both end the stream.
    const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      texts[i]->append(buffer, static_cast<std::size_t>(got));
    } else {
      close(streams[i].fd);
      *ends[i] = -1;
    }
  }
  return true;
}

void ToolProcess::RequestStop() {
  kill(child_->pid, SIGTERM);
}

int ToolProcess::Reap() {
  int status = 0;
  waitpid(child_->pid, &status, 0);
  child_->pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace fetchling_test
