#include "console/posix/processes.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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

// How long the child's group has, once a SIGTERM or SIGHUP was passed on, before what is left
// of it is killed: the signal asks for an end at once, and the menu's own end follows within
// a second.
constexpr std::chrono::milliseconds kChildEndWait{500};
// How often a group whose first process has ended is looked at for the others.
constexpr int kGroupLookMs = 10;

// A process in the background may hand the foreground on only with SIGTTOU held off: the
// signal would stop it.
void give_foreground(int terminal, pid_t group) {
  sigset_t ttou;
  sigset_t found;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &found);
  tcsetpgrp(terminal, group);
  pthread_sigmask(SIG_SETMASK, &found, nullptr);
}

bool group_lives(pid_t group) { return kill(-group, 0) == 0; }

}  // namespace

// A child that stopped itself (SIGSTOP, a read from the terminal in the background) is
// handled as a shell would: where the menu runs under a shell's job control, the menu stops
// too, with the terminal's foreground its own again, so that the shell gets the terminal and
// shows the job as stopped, and both go on when the shell continues the job; without job
// control (no shell took the menu as a job, the stop is discarded) the child is continued at
// once.
void PosixProcesses::continue_stopped(pid_t child, bool own_group) {
  if (own_group) give_foreground(terminal_, getpgrp());
  raise(SIGTSTP);
  if (own_group) give_foreground(terminal_, child);
  kill(own_group ? -child : child, SIGCONT);
}

// Blocks in poll on the signal pipe, which SIGCHLD wakes, so that the signals that end the
// menu are seen while the child runs. Once one has been passed on, the wait lasts until
// nothing of the child's group is left, or until it is killed.
void PosixProcesses::wait_for(pid_t child, bool own_group) {
  const pid_t target = own_group ? -child : child;
  bool woken = false;
  bool ended = false;
  std::optional<Clock::time_point> deadline;
  for (;;) {
    if (!ended) {
      int status = 0;
      const pid_t got = waitpid(child, &status, WNOHANG | WUNTRACED);
      if (got == child && WIFSTOPPED(status)) {
        continue_stopped(child, own_group);
        continue;
      }
      ended = got == child || (got < 0 && errno != EINTR);
    }
    if (ended && (!deadline || !own_group || !group_lives(child))) break;
    if (const int signo = pending_termination(); signo != 0 && !deadline) {
      kill(target, signo);
      deadline = Clock::now() + kChildEndWait;
    }
    int timeout = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) {
        kill(target, SIGKILL);
        int status = 0;
        if (!ended) waitpid(child, &status, 0);
        break;
      }
      timeout = static_cast<int>(left.count());
      if (ended) timeout = std::min(timeout, kGroupLookMs);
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

  // The child gets a process group of its own and the foreground, as a shell runs a job, only
  // where the menu has the foreground itself.
  const bool own_group = terminal_ >= 0 && tcgetpgrp(terminal_) == getpgrp();
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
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
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (own_group) {
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
    // In the child before its exec, so that it has the foreground before it first touches
    // the terminal (from the background that would stop it); before the descriptors are
    // closed below, the terminal's among them.
    posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal_);
  }
  posix_spawnattr_setflags(&attributes, flags);

  // The child has the standard streams and nothing else, whoever opened the rest without
  // close-on-exec (a sound plug-in, a library's connection); its standard error is the one
  // the menu was given, also while a sound device keeps the menu's own quiet.
  if (const int given = fd::given_standard_error(); given != STDERR_FILENO) {
    posix_spawn_file_actions_adddup2(&actions, given, STDERR_FILENO);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  ignore_interrupts(true);
  pid_t child = 0;
  const int failure =
      posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ_block());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failure == 0) wait_for(child, own_group);
  if (own_group) give_foreground(terminal_, getpgrp());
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
