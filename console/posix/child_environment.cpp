#include "console/posix/child_environment.h"

namespace gd::platform {
namespace {

constexpr std::string_view kPathEntry = "PATH=";

}  // namespace

std::vector<std::string> with_folder_on_path(const std::vector<std::string>& entries,
                                             std::string_view folder) {
  std::vector<std::string> result = entries;
  if (folder.empty()) return result;
  for (std::string& entry : result) {
    if (!entry.starts_with(kPathEntry)) continue;
    // The first entry is the one a shell takes.
    if (entry.size() > kPathEntry.size()) entry += ':';
    entry += folder;
    return result;
  }
  result.push_back(std::string(kPathEntry) + std::string(folder));
  return result;
}

}  // namespace gd::platform
