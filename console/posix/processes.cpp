#include "console/posix/processes.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "console/posix/child_environment.h"
#include "console/posix/posix_terminal.h"

namespace gd::platform {
namespace {

constexpr std::string_view kShellEntry = "SHELL=";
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

}  // namespace

// Compared exactly, at the start of an entry only: "MYSHELL=" does not count.
CommandInterpreter PosixProcesses::own_interpreter() const {
  for (const std::string& entry : environment_.entries()) {
    if (entry.starts_with(kShellEntry)) {
      return {entry.substr(kShellEntry.size()), std::string(kShellOption)};
    }
  }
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

  ignore_interrupts(true);
  pid_t child = 0;
  const int failure =
      posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ_block());
  posix_spawnattr_destroy(&attributes);
  if (failure == 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ignore_interrupts(false);
  if (failure == 0) return 0;
  return failure == ENOMEM ? 8 : 2;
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

}  // namespace gd::platform
