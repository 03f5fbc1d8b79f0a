// Starting the command interpreter on POSIX: the user's shell or sh, posix_spawn with the signals
// as a shell sets them for a command, and the environment with the menu's own folder on the search
// path.
#pragma once

#include <string>
#include <vector>

#include "console/platform/platform.h"
#include "console/posix/signals.h"

namespace gd::posix {

class PosixProcesses final : public platform::Processes {
 public:
  // `signals` wakes the wait for the child: its SIGCHLD, and SIGTERM or SIGHUP to the menu.
  // `terminal` is the controlling terminal (-1: none), whose foreground the child is given.
  PosixProcesses(const platform::Environment& environment, const SelfPipe& signals, int terminal)
      : environment_(environment), signals_(signals), terminal_(terminal) {}

  // /bin/sh, which runs one command with "-c".
  platform::CommandInterpreter own_interpreter() const override;
  // Where the menu has the terminal's foreground, the child runs in a process group of its
  // own that is given the foreground, as a shell runs a job, and the menu takes it back after.
  // A SIGTERM or SIGHUP sent to the menu while the child runs is passed on to that group
  // (whatever the interpreter started in it), which is then waited for a short while and
  // killed if anything of it is left.
  int run(const std::string& program, const std::vector<std::string>& arguments) override;

 private:
  char** environ_block();
  void wait_for(pid_t child, bool own_group);
  void continue_stopped(pid_t child, bool own_group);

  const platform::Environment& environment_;
  const SelfPipe& signals_;
  const int terminal_;
  std::vector<std::string> child_entries_;
  std::vector<char*> environ_pointers_;
};

}  // namespace gd::posix
