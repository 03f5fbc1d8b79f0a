// The child's search path: the menu's folder after the user's, and nothing else changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/posix/child_environment.h"

namespace gd {
namespace {

TEST(ChildEnvironment, TheMenusFolderComesLastOnThePath) {
  using Entries = std::vector<std::string>;
  struct Case {
    const char* name;
    Entries entries;
    std::string folder;
    Entries expected;
  };
  // clang-format off
  const Case cases[] = {
      {"a path", {"HOME=/h", "PATH=/usr/bin:/bin", "TERM=xterm"}, "/opt/gd",
       {"HOME=/h", "PATH=/usr/bin:/bin:/opt/gd", "TERM=xterm"}},
      {"an empty path", {"PATH=", "X=1"}, "/opt/gd", {"PATH=/opt/gd", "X=1"}},
      {"no path", {"X=1"}, "/opt/gd", {"X=1", "PATH=/opt/gd"}},
      {"no entries at all", {}, "/opt/gd", {"PATH=/opt/gd"}},
      // The first entry is the one a shell takes; the second stays as it is.
      // A shell takes the last: dash and bash both read PATH=/b here.
      {"two paths", {"PATH=/a", "X=1", "PATH=/b"}, "/opt/gd", {"X=1", "PATH=/b:/opt/gd"}},
      {"three paths, the last empty", {"PATH=/a", "PATH=/b", "PATH="}, "/opt/gd", {"PATH=/opt/gd"}},
      // Only an entry named exactly PATH counts.
      {"names that only end or begin alike", {"MYPATH=/m", "PATHS=/p"}, "/opt/gd",
       {"MYPATH=/m", "PATHS=/p", "PATH=/opt/gd"}},
      {"the root folder", {"PATH=/bin"}, "/", {"PATH=/bin:/"}},
      {"no folder known", {"PATH=/bin", "X=1"}, "", {"PATH=/bin", "X=1"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(posix::with_folder_on_path(c.entries, c.folder), c.expected);
  }
}

}  // namespace
}  // namespace gd
