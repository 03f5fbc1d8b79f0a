// Prints the terminal tests' expected screens as JSON, so that the page's test compares the
// page with the very same texts.
#include <iostream>
#include <string>
#include <vector>

#include "tests/e2e/expected_screens.h"

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string array_of(const std::vector<std::string>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i)
    out += (i > 0 ? ",\n    " : "\n    ") + quoted(rows[i]);
  return out + "]";
}

}  // namespace

int main() {
  using namespace gd::e2e;
  std::cout << "{\n  \"intro\": " << array_of(kIntro) << ",\n  \"introFirstRow\": 3"
            << ",\n  \"menu\": " << array_of(kMenu) << ",\n  \"prompt\": " << quoted(kPrompt)
            << ",\n  \"entryColumn\": " << kEntryColumn
            << ",\n  \"wrongEntry\": " << array_of(kWrongEntry) << ",\n  \"wrongEntryFirstRow\": 10"
            << ",\n  \"oriolesFirstGame\": " << quoted(kOriolesFirstGame) << "\n}\n";
  return 0;
}
