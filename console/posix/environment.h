// The environment block of a POSIX process as the platform's `Environment`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/platform/platform.h"

namespace gd::posix {

class PosixEnvironment final : public platform::Environment {
 public:
  explicit PosixEnvironment(char** block) {
    // A null block gives no entries; the strings are copied, so later changes to the block don't
    // show here.
    for (char** entry = block; entry != nullptr && *entry != nullptr; ++entry) {
      entries_.emplace_back(*entry);
    }
  }
  const std::vector<std::string>& entries() const override { return entries_; }

  // `prefix` carries the '=': "TERM=" on "TERM=xterm" gives "xterm". The first match wins, and a
  // missing entry reads like an empty value.
  std::string value_of(std::string_view prefix) const {
    for (const std::string& entry : entries_) {
      if (entry.starts_with(prefix)) return entry.substr(prefix.size());
    }
    return {};
  }

 private:
  std::vector<std::string> entries_;
};

}  // namespace gd::posix
