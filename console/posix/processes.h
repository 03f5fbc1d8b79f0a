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
  PosixProcesses(const platform::Environment& environment, const SelfPipe& signals)
      : environment_(environment), signals_(signals) {}

  // /bin/sh, which runs one command with "-c".
  platform::CommandInterpreter own_interpreter() const override;
  // A SIGTERM or SIGHUP sent to the menu while the child runs is passed on to the child, which
  // is then waited for a second at most.
  int run(const std::string& program, const std::vector<std::string>& arguments) override;

 private:
  char** environ_block();
  void wait_for(pid_t child);

  const platform::Environment& environment_;
  const SelfPipe& signals_;
  std::vector<std::string> child_entries_;
  std::vector<char*> environ_pointers_;
};

}  // namespace gd::posix
