// The team program: one executable under 26 names (ALE-BAL ... NLW-SF, links to it). The name
// it was started by, or its one argument, picks the team, by any of its names. On the controlling
// terminal it shows the season page by page, on the alternate screen where the terminal has
// one; to any other output, and on a terminal without cursor addressing, it writes it as plain
// text and leaves the terminal alone.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "console/fd/write_all.h"
#include "console/posix/command_line.h"
#include "console/posix/posix.h"
#include "console/posix/posix_terminal.h"
#include "console/terminal/terminal_caps.h"
#include "teams/answers.h"
#include "teams/pages.h"
#include "teams/requests.h"
#include "teams/schedule.h"
#include "teams/team_names.h"
#include "teams/viewer.h"

namespace {

using gd::fd::write_all;

constexpr std::string_view kProgramName = "gamedays-team";
constexpr int kUsageError = 2;

#ifndef GAMEDAYS_VERSION
#define GAMEDAYS_VERSION "unknown"
#endif

std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void print_help() {
  const std::string text =
      "Usage: TEAM            (started by one of the team names below)\n"
      "       " +
      std::string(kProgramName) +
      " TEAM\n"
      "Shows a team's 1991 Major League Baseball season: Retrosheet's original\n"
      "schedule, a line a game with what became of it, then the season page.\n"
      "\n"
      "A line: the date, vs (home) or at (away), the opponent, Day or Night, the result\n"
      "(W or L, the team's runs first, the innings when not nine: L 3-4 (11)) and the\n"
      "record after the game; (1) or (2) in a doubleheader, make-up when played on\n"
      "another date, moved when played on its date at the other park. A game not\n"
      "played on its date at its park says where it went (Postponed to Aug 13 (2);\n"
      "Moved, played away) or Not played; the game as played has its own line.\n"
      "Below 80 columns: 4/8 vs CWS D L 1-9 0-1, with 1, 2, * (or *1, *2) at the end.\n"
      "\n"
      "On the terminal the season is shown a page at a time, the current game black on\n"
      "light grey (at first the first game):\n"
      "  Down, J / Up, K      the next / previous game, scrolling at the page's edges\n"
      "  PgDn, Space          next page, the current game on the same row\n"
      "  PgUp, B, Backspace   previous page\n"
      "  Home, g / End, G     the first / the last game\n"
      "  S                    the season page (record, place, runs, park, attendance,\n"
      "                       managers, All-Stars, awards, postseason), and back\n"
      "  D                    go to a date: 8/13, Aug 13, August 13, 13 Aug, 1991-08-13\n"
      "  /                    find a text in the lines: Detroit, W 9-1, Postponed, (11)\n"
      "  n, N                 the next, the previous line holding it\n"
      "  T                    the four divisions' standings after the page's last date\n"
      "                       (W, L, Pct, GB; the team marked >), and back\n"
      "  Enter                the current game's page: line score, R H E, pitchers,\n"
      "                       attendance, time, records; there Left/Right (P/N) the\n"
      "                       previous/next game, T its date's standings, Esc back\n"
      "  P                    the postseason's games (Twins, Blue Jays, Braves, Pirates)\n"
      "  ?, h, F1             every key on a page of its own\n"
      "  Esc, Q               end (also Ctrl+C, and Ctrl+\\ or Ctrl+Break)\n"
      "With standard output not a terminal, the whole season is written as plain text.\n"
      "\n"
      "TEAM is a team's program name in any case (ALW-MIN, alw-min), its code (MIN),\n"
      "its nickname (twins), its name (\"Minnesota Twins\") or its number in the menu\n"
      "(11):\n" +
      gd::teams::team_list("  ") +
      "\n"
      "  --list      list the teams, a line each: number, program, code, name\n"
      "  --help      show this text\n"
      "  --version   show the version\n"
      "\n"
      "To standard output, terminal or not (the fields are in the manual page):\n"
      "  --csv, --json      the season as records, a line of the page a record\n"
      "  --ics              the season as a calendar (iCalendar), a game an event\n"
      "  --standings DATE   the standings after DATE (8/13, Aug 13, 1991-08-13)\n"
      "  --game DATE [N]    the game on DATE (N: 1 or 2 of a doubleheader)\n"
      "  --postseason       the team's postseason games\n"
      "The last three as text, or with --csv or --json as records.\n";
  write_all(STDOUT_FILENO, text);
}

void print_version() {
  write_all(STDOUT_FILENO, std::string(kProgramName) + " (GAMEDAYS) " GAMEDAYS_VERSION "\n");
}

// `why` on standard error: in one line for a team not named, with the usage for a wrong option.
int refuse(std::string_view why, bool about_the_name) {
  const std::string program(kProgramName);
  const std::string text = program + ": " + std::string(why) +
                           (about_the_name ? "; '" + program + " --list' names the teams\n"
                                           : "\nUsage: " + program +
                                                 " TEAM [--csv | --json | --ics] [--standings DATE "
                                                 "| --game DATE [N] | --postseason]\n"
                                                 "       " +
                                                 program + " --list | --help | --version\n" +
                                                 "Try '" + program + " --help'.\n");
  write_all(STDERR_FILENO, text);
  return kUsageError;
}

// A closed standard output is no redirection either: with a controlling terminal, the pages
// are shown there.
bool has_controlling_terminal() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A wrong request in one line, as a wrong name is.
int refuse_request(std::string_view why) {
  write_all(STDERR_FILENO, std::string(kProgramName) + ": " + std::string(why) + "\n");
  return kUsageError;
}

// A terminal without cursor addressing (TERM=dumb: an editor's shell, an IDE's console) can't
// show pages: it gets the plain text a pipe gets.
bool addresses_its_cursor() {
  const char* term = std::getenv("TERM");
  return !gd::terminal::capabilities_for(term != nullptr ? term : "").line_terminal();
}

int show(const gd::teams::Team& team, const gd::teams::Request& request,
         gd::posix::ClosedStreams closed) {
  // Only the controlling terminal itself, as the platform takes it, shows the pages; anything
  // else (a file, a pipe, another terminal, no terminal at all) gets plain text. Records and
  // the parts of the season asked for by an option go to standard output wherever it leads.
  if (request.asks_records_or_part() ||
      (!gd::posix::is_our_terminal(STDOUT_FILENO) &&
       !(closed.output && has_controlling_terminal())) ||
      !addresses_its_cursor()) {
    const gd::teams::Answer answer = gd::teams::answer(team, request);
    if (!answer.problem.empty()) return refuse_request(answer.problem);
    const int failure = write_all(STDOUT_FILENO, answer.output);
    if (failure == 0) return 0;
    // A reader that stopped early chose to; a full disk or a closed descriptor would
    // otherwise end with no word of why the schedule is missing.
    if (failure != EPIPE) {
      write_all(STDERR_FILENO, std::string(kProgramName) +
                                   ": cannot write the schedule: " + std::strerror(failure) + "\n");
    }
    return 1;
  }
  // On the alternate screen, as less does: the screen the program was started from is back at
  // its end, the menu's included.
  auto posix = gd::posix::make_posix_platform(environ, gd::posix::KeySource::terminal, closed,
                                              gd::posix::ScreenUse::alternate);
  gd::platform::Platform platform = posix->services();
  return gd::teams::show_schedule(platform, team);
}

int run(int argc, char** argv, gd::posix::ClosedStreams closed) {
  const gd::teams::Request request = gd::teams::read_request(argc, argv);
  if (!request.problem.empty()) return refuse_request(request.problem);
  argc = static_cast<int>(request.rest.size());
  const gd::posix::CommandLine line = gd::posix::read_command_line(argc, request.rest.data());
  switch (line.asks) {
    case gd::posix::CommandLine::Asks::help: print_help(); return 0;
    case gd::posix::CommandLine::Asks::version: print_version(); return 0;
    case gd::posix::CommandLine::Asks::unknown_option:
      // --list is the team program's own: the rules both programs share know only --help and
      // --version.
      if (line.unknown_option == "--list") {
        write_all(STDOUT_FILENO, gd::teams::team_list(""));
        return 0;
      }
      return refuse("unknown option " + gd::posix::quoted(line.unknown_option), false);
    case gd::posix::CommandLine::Asks::run: break;
  }
  if (line.plain.size() > 1) return refuse("too many arguments: one team name at most", true);
  const bool named = !line.plain.empty();
  std::string_view name = kProgramName;
  if (named) {
    name = line.plain.front();
  } else if (argc > 0 && request.rest.front() != nullptr) {
    name = base_name(request.rest.front());
  }
  if (const gd::teams::Team* team = gd::teams::team_named(name)) {
    return show(*team, request, closed);
  }
  if (!named && name == kProgramName) return refuse("which team? Give its name", true);
  return refuse("no team program is called " + gd::posix::quoted(name), true);
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) reached by the plain text is then EFBIG, told as a full disk
  // is, rather than the end of the process by SIGXFSZ with half a schedule written.
  std::signal(SIGXFSZ, SIG_IGN);
  // Caught here so that the platform's destructor runs and the terminal goes back as found.
  const gd::posix::ClosedStreams closed = gd::posix::point_closed_standard_streams_at_null();
  try {
    return run(argc, argv, closed);
  } catch (const std::exception& failure) {
    write_all(STDERR_FILENO, std::string(kProgramName) + ": " + failure.what() + "\n");
    return 1;
  }
}
