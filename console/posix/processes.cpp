#include "console/posix/processes.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <optional>

#include "console/fd/quiet_stderr.h"
#include "console/posix/child_environment.h"
#include "console/posix/signals.h"

namespace gd::posix {
namespace {

constexpr std::string_view kSystemShell = "/bin/sh";
constexpr std::string_view kShellOption = "-c";

// The menu's own folder: where the team programs stand.
std::string program_folder() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

using Clock = std::chrono::steady_clock;

// How long the child has, once a SIGTERM or SIGHUP was passed on, before the menu ends without
// it: the signal asks for an end at once.
constexpr std::chrono::milliseconds kChildEndWait{1000};

// A child that stopped itself (SIGSTOP, a read from the terminal in the background) is
// handled as a shell would: where the menu runs under a shell's job control, the menu stops
// too, so that the shell gets the terminal and shows the job as stopped, and both go on when
// the shell continues the job; without job control (no shell took the menu as a job, the
// stop is discarded) the child is continued at once. A stop from the terminal's Ctrl+Z has
// stopped the menu too already.
void continue_stopped(pid_t child) {
  raise(SIGTSTP);
  kill(child, SIGCONT);
}

}  // namespace

// Blocks in poll on the signal pipe, which SIGCHLD wakes, so that the signals that end the
// menu are seen while the child runs.
void PosixProcesses::wait_for(pid_t child) {
  bool woken = false;
  std::optional<Clock::time_point> deadline;
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(child, &status, WNOHANG | WUNTRACED);
    if (got == child && WIFSTOPPED(status)) {
      continue_stopped(child);
      continue;
    }
    if (got == child || (got < 0 && errno != EINTR)) break;
    if (const int signo = pending_termination(); signo != 0 && !deadline) {
      kill(child, signo);
      deadline = Clock::now() + kChildEndWait;
    }
    int timeout = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) break;
      timeout = static_cast<int>(left.count());
    }
    pollfd wake{signals_.read_end(), POLLIN, 0};
    if (::poll(&wake, 1, timeout) > 0) {
      signals_.drain();
      woken = true;
    }
  }
  // Others wait on the pipe too: the wake-ups taken here go back for them.
  if (woken) signals_.wake();
}

// /bin/sh, as system(3) takes, not the user's SHELL: an interactive shell started for one
// command may still read its start-up files (bash does under ssh), which cost time and may
// write over the screen.
platform::CommandInterpreter PosixProcesses::own_interpreter() const {
  return {std::string(kSystemShell), std::string(kShellOption)};
}

int PosixProcesses::run(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // The ignored ones too: an ignored signal would stay ignored across the exec.
  for (int signo :
       {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTERM, SIGHUP, SIGWINCH, SIGCONT}) {
    sigaddset(&defaults, signo);
  }
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // The child has the standard streams and nothing else, whoever opened the rest without
  // close-on-exec (a sound plug-in, a library's connection); its standard error is the one
  // the menu was given, also while a sound device keeps the menu's own quiet.
  posix_spawn_file_actions_t streams;
  posix_spawn_file_actions_init(&streams);
  if (const int given = fd::given_standard_error(); given != STDERR_FILENO) {
    posix_spawn_file_actions_adddup2(&streams, given, STDERR_FILENO);
  }
  posix_spawn_file_actions_addclosefrom_np(&streams, STDERR_FILENO + 1);

  ignore_interrupts(true);
  pid_t child = 0;
  const int failure =
      posix_spawn(&child, program.c_str(), &streams, &attributes, argv.data(), environ_block());
  posix_spawn_file_actions_destroy(&streams);
  posix_spawnattr_destroy(&attributes);
  if (failure == 0) wait_for(child);
  ignore_interrupts(false);
  if (failure == 0) return 0;
  // At the process limit no process can be had, as no memory: the same "Out of memory".
  return failure == ENOMEM || failure == EAGAIN ? 8 : 2;
}

// The environment is the one the process started with, so the child's is made once.
char** PosixProcesses::environ_block() {
  if (!environ_pointers_.empty()) return environ_pointers_.data();
  child_entries_ = with_folder_on_path(environment_.entries(), program_folder());
  for (const std::string& entry : child_entries_) {
    environ_pointers_.push_back(const_cast<char*>(entry.c_str()));
  }
  environ_pointers_.push_back(nullptr);
  return environ_pointers_.data();
}

}  // namespace gd::posix
