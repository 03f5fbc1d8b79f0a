// The program's screens as a user sees them, kept here apart from the program's own tables
// so that a fault in those shows, and what every end-to-end test starts the program with.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace gd::e2e {

// Rows 3 to 23.
inline const std::vector<std::string> kIntro = {
    "         The following Major League Baseball Schedule is brought to you",
    "         for your enjoyment.  This is a freeware program.   ",
    "",
    "",
    "         The following Bulletin Boards have made it possible...........",
    "",
    "",
    "         Owl Nest BBS           (555) 010-1111       Audio & Video",
    "",
    "         Bramble Court BBS      (555) 010-2222       Cable & Satellite",
    "",
    "         Oak-Line BBS           (555) 010-3333       CATV",
    "",
    "",
    "         Bramble Court BBS is the home of Gamedays and Channel Up.",
    "         Channel Up is a WEEKLY TV Viewing guide that is carried on",
    "         the above boards.",
    "",
    "",
    "",
    "                           Press any key to start.",
};

// Rows 1 to 22 of a freshly drawn menu.
inline const std::vector<std::string> kMenu = {
    "         * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * ",
    "         *                    G A M E    D A Y S                     *",
    "         *     1991  M A J O R    L E A G U E    S C H E D U L E     *",
    "         * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *",
    "",
    "            American  East                         National  East",
    "        1   Baltimore Orioles                 15   Chicago Cubs",
    "        2   Boston Red Sox                    16   Montreal Expos",
    "        3   Cleveland Indians                 17   New York Mets",
    "        4   Detroit Tigers                    18   Philadelphia Phillies",
    "        5   Milwaukee Brewers                 19   Pittsburgh Pirates",
    "        6   New York Yankees                  20   St. Louis Cardinals",
    "        7   Toronto Blue Jays ",
    "",
    "            American  West                         National  West",
    "        8   California Angels                 21   Atlanta Braves",
    "        9   Chicago White Sox                 22   Cincinnati Reds",
    "       10   Kansas City Royals                23   Houston Astros",
    "       11   Minnesota Twins                   24   Los Angeles Dodgers",
    "       12   Oakland Athletics                 25   San Diego Padres",
    "       13   Seattle Mariners                  26   San Francisco Giants",
    "       14   Texas Rangers",
};

inline const std::string kPrompt =
    "          Select the team number or 27 to EXIT and press [ENTER]  ";
inline constexpr int kEntryColumn = 67;  // the prompt is 66 characters; typing starts after it

// Rows 10 to 16 of the wrong-entry screen.
inline const std::vector<std::string> kWrongEntry = {
    "                               W R O N G",
    "",
    "",
    "                    Enter a number between 1 and 27",
    "",
    "",
    "                       PRESS ANY KEY TO CONTINUE",
};

// The Orioles' first game of 1991, as their schedule's first page shows it.
inline const std::string kOriolesFirstGame =
    "Mon Apr  8  vs  Chicago White Sox     Day    L 1-9           0-1";

inline std::string padded(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

// The program under test, named by GAMEDAYS_BINARY; empty when that names nothing to run,
// and the test is then skipped.
inline std::string program_under_test() {
  const char* path = std::getenv("GAMEDAYS_BINARY");
  if (path == nullptr || *path == '\0' || access(path, X_OK) != 0) return {};
  return path;
}

// A plain environment for the menu, with `extra` entries after it.
inline std::vector<std::string> plain_environment(const std::vector<std::string>& extra = {}) {
  const char* path = std::getenv("PATH");
  const char* home = std::getenv("HOME");
  std::vector<std::string> entries = {
      std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
      "TERM=xterm-256color",
      std::string("HOME=") + (home ? home : "/tmp"),
      "SHELL=/bin/sh",
  };
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

// The folder of the team programs: GAMEDAYS_TEAMS_DIR, or the menu's own.
inline std::string teams_folder(const std::string& menu) {
  const char* named = std::getenv("GAMEDAYS_TEAMS_DIR");
  if (named != nullptr && *named != '\0') return named;
  return std::filesystem::path(menu).parent_path().string();
}

// `extra`, then the plain environment with `teams` first on PATH (the first entry of a name
// counts, so `extra` overrides).
inline std::vector<std::string> environment_with_teams(const std::string& teams,
                                                       const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env = extra;
  for (std::string& entry : plain_environment()) {
    if (entry.starts_with("PATH=")) entry.insert(5, teams + ":");
    env.push_back(entry);
  }
  return env;
}

// A folder of its own under /tmp, removed with what it holds; empty where none could be made.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    char pattern[] = "/tmp/gamedays-e2e-XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) path_ = made;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace gd::e2e
