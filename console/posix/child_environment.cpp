#include "console/posix/child_environment.h"

namespace gd::posix {
namespace {

constexpr std::string_view kPathEntry = "PATH=";

}  // namespace

std::vector<std::string> with_folder_on_path(const std::vector<std::string>& entries,
                                             std::string_view folder) {
  if (folder.empty()) return entries;
  // A shell takes the last of two PATH entries (each one read overwrites the one before):
  // that one is extended, and the others, which nobody would search, are left out.
  std::size_t last = entries.size();
  for (std::size_t at = 0; at < entries.size(); ++at) {
    if (entries[at].starts_with(kPathEntry)) last = at;
  }
  std::vector<std::string> result;
  for (std::size_t at = 0; at < entries.size(); ++at) {
    if (!entries[at].starts_with(kPathEntry)) {
      result.push_back(entries[at]);
    } else if (at == last) {
      std::string path = entries[at];
      if (path.size() > kPathEntry.size()) path += ':';
      result.push_back(path + std::string(folder));
    }
  }
  if (last == entries.size()) result.push_back(std::string(kPathEntry) + std::string(folder));
  return result;
}

}  // namespace gd::posix
