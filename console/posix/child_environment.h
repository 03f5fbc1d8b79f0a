// The environment a child program gets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gd::posix {

// `entries` with `folder` appended to the search path, so that the command interpreter finds
// the team programs that stand beside the menu, as the PC's interpreter found them in the
// current directory. Only appended: a program of the same name on the user's path wins. An
// empty or missing path becomes `folder` alone; of two paths, the last (the one a shell takes)
// is extended and the other left out. No folder leaves the entries as they are.
std::vector<std::string> with_folder_on_path(const std::vector<std::string>& entries,
                                             std::string_view folder);

}  // namespace gd::posix
