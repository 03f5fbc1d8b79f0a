// The system's own command interpreter on POSIX, for an environment without COMSPEC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/posix/environment.h"
#include "console/posix/processes.h"

namespace gd {
namespace {

TEST(PosixProcesses, TheOwnInterpreterIsTheFirstShellElseBinSh) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    platform::CommandInterpreter expected;
  };
  const Case cases[] = {
      {"one SHELL", {"PATH=/bin", "SHELL=/bin/zsh"}, {"/bin/zsh", "-c"}},
      {"the first SHELL", {"SHELL=/bin/dash", "SHELL=/bin/bash"}, {"/bin/dash", "-c"}},
      {"a name that only ends in SHELL", {"MYSHELL=/not/this"}, {"/bin/sh", "-c"}},
      {"lower case and a bare name do not count", {"shell=/not/this", "SHELL"}, {"/bin/sh", "-c"}},
      {"no SHELL", {}, {"/bin/sh", "-c"}},
      // The value is a path, up to its end; an empty one is taken as it is.
      {"a value with blanks", {"SHELL=/a dir/my sh"}, {"/a dir/my sh", "-c"}},
      {"an empty value", {"SHELL=", "SHELL=/bin/bash"}, {"", "-c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> entries = c.environment;
    std::vector<char*> block;
    block.reserve(entries.size() + 1);
    for (std::string& entry : entries) block.push_back(entry.data());
    block.push_back(nullptr);
    const platform::PosixEnvironment environment(block.data());
    EXPECT_EQ(platform::PosixProcesses(environment).own_interpreter(), c.expected);
  }
}

}  // namespace
}  // namespace gd
