// The system's own command interpreter on POSIX, for an environment without COMSPEC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/posix/environment.h"
#include "console/posix/processes.h"

namespace gd {
namespace {

// Not the user's SHELL, which as an interactive shell may read its start-up files first.
TEST(PosixProcesses, TheOwnInterpreterIsBinShWhateverShellSays) {
  const std::vector<std::vector<std::string>> environments = {
      {"PATH=/bin", "SHELL=/bin/zsh"}, {"SHELL=/bin/bash"}, {"SHELL="}, {}};
  for (const std::vector<std::string>& environment : environments) {
    std::vector<std::string> entries = environment;
    std::vector<char*> block;
    block.reserve(entries.size() + 1);
    for (std::string& entry : entries) block.push_back(entry.data());
    block.push_back(nullptr);
    const posix::PosixEnvironment posix_environment(block.data());
    const posix::SelfPipe signals;
    EXPECT_EQ(posix::PosixProcesses(posix_environment, signals, -1).own_interpreter(),
              (platform::CommandInterpreter{"/bin/sh", "-c"}));
  }
}

}  // namespace
}  // namespace gd
