// Starting the command interpreter on POSIX: the user's shell or sh, posix_spawn with the signals
// as a shell sets them for a command, and the environment with the menu's own folder on the search
// path.
#pragma once

#include <string>
#include <vector>

#include "console/platform/platform.h"

namespace gd::platform {

class PosixProcesses final : public Processes {
 public:
  explicit PosixProcesses(const Environment& environment) : environment_(environment) {}

  // The first "SHELL=" entry, else /bin/sh; both run one command with "-c".
  CommandInterpreter own_interpreter() const override;
  int run(const std::string& program, const std::vector<std::string>& arguments) override;

 private:
  char** environ_block();

  const Environment& environment_;
  std::vector<std::string> child_entries_;
  std::vector<char*> environ_pointers_;
};

}  // namespace gd::platform
