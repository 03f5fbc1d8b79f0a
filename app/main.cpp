#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "app/menu.h"
#include "console/fd/quiet_stderr.h"
#include "console/fd/write_all.h"
#include "console/lifecycle/lifecycle.h"
#include "console/posix/command_line.h"
#include "console/posix/posix.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: gamedays [--help | --version]\n"
    "The 1991 Major League Baseball schedule: a menu of the 26 teams. Type a team number\n"
    "from 1 to 26 and Enter to run that team's program (ALE-BAL ... NLW-SF) through the\n"
    "command interpreter; 27 ends.\n"
    "\n"
    "Editing the number:\n"
    "  Left, Right, Home, End      move (Home also Ctrl+K, End also Ctrl+N)\n"
    "  Ctrl+Left, Ctrl+Right       a word left, right (also Ctrl+B, Ctrl+F)\n"
    "  Backspace, Del              delete before, under the cursor\n"
    "  Ctrl+End (Ctrl+E)           delete to the end of the line\n"
    "  Esc (Ctrl+U)                delete the whole line\n"
    "  Ins (Ctrl+R)                insert or overwrite\n"
    "  Tab                         blanks to the next tab stop\n"
    "  Ctrl+T                      the function-key line on row 25, on or off\n"
    "  Enter                       take the number\n"
    "\n"
    "Anywhere:\n"
    "  Ctrl+4 (Ctrl+\\) or Ctrl+Break  Break: end the program (Ctrl+C too, in the number entry)\n"
    "  Ctrl+5 (Ctrl+]) or Ctrl+NumLock  Pause; any key goes on\n"
    "  Ctrl+6 (Ctrl+^) or Ctrl+PrtSc    print echo on or off\n"
    "\n"
    "Settings (environment):\n"
    "  COMSPEC               the command interpreter, run as COMSPEC /C NAME;\n"
    "                        without it, /bin/sh -c NAME\n"
    "  PATH                  where it looks for NAME; the folder of gamedays comes last\n"
    "  NO87                  its text is written before the intro screen and again\n"
    "                        after each team program\n"
    "  GAMEDAYS_PRINTER      the printer file or device of the print echo\n"
    "                        (default GAMEDAYS.PRN in the current directory)\n"
    "  GAMEDAYS_AUDIO_FILE   write the speaker to this WAV file instead of the sound device\n"
    "                        (an existing file is replaced)\n";

#ifndef GAMEDAYS_VERSION
#define GAMEDAYS_VERSION "unknown"
#endif
constexpr std::string_view kVersion = "gamedays (GAMEDAYS) " GAMEDAYS_VERSION "\n";

constexpr int kUsageError = 2;

// Writes all of `text` to `fd`; a failed write has no one to tell. With `patience` the write
// waits at most that long for room each time, so that an output that stopped reading cannot
// hold the program once it has ended.
void write_whole(int fd, std::string_view text, int patience_ms = -1) {
  gd::fd::write_all(text, [&](std::string_view rest) -> ssize_t {
    pollfd out{fd, POLLOUT, 0};
    if (patience_ms >= 0 && ::poll(&out, 1, patience_ms) <= 0) {
      errno = ETIMEDOUT;  // not EINTR: an interrupted wait gives up as a fruitless one does
      return -1;
    }
    return ::write(fd, rest.data(), rest.size());
  });
}

// The options answer before the terminal is touched, and a wrong one is refused before the
// menu takes the screen; plain arguments are ignored, as they always were. -1: run the menu.
int answer_options(int argc, char** argv) {
  const gd::posix::CommandLine line = gd::posix::read_command_line(argc, argv);
  switch (line.asks) {
    case gd::posix::CommandLine::Asks::run: return -1;
    case gd::posix::CommandLine::Asks::help: write_whole(STDOUT_FILENO, kHelp); return 0;
    case gd::posix::CommandLine::Asks::version: write_whole(STDOUT_FILENO, kVersion); return 0;
    case gd::posix::CommandLine::Asks::unknown_option: break;
  }
  write_whole(STDERR_FILENO, "gamedays: unknown option " + gd::posix::quoted(line.unknown_option) +
                                 "\nUsage: gamedays [--help | --version]\n"
                                 "Try 'gamedays --help' for the keys and settings.\n");
  return kUsageError;
}

constexpr int kEndingPatienceMs = 200;

// Only the platform's own set-up or give-back ends in main's catch: what it had taken went
// back as the stack unwound. Memory, a descriptor or a thread it could not have is the
// start-up's "Out of memory", its text alone; anything else (a terminal that refuses raw
// mode) the program's "Internal error", at the place of the set-up.
std::string set_up_report(bool resource_shortage) {
  if (resource_shortage) return gd::lifecycle::report_of(gd::error::kStartupOutOfMemory, {});
  return gd::lifecycle::report_of(gd::error::kInternalError, gd::failing_place_of());
}

}  // namespace

int main(int argc, char** argv) {
  const gd::posix::ClosedStreams closed = gd::posix::point_closed_standard_streams_at_null();
  if (const int answered = answer_options(argc, argv); answered >= 0) return answered;
  try {
    auto posix =
        gd::posix::make_posix_platform(environ, gd::posix::KeySource::standard_input, closed);
    gd::platform::Platform platform = posix->services();
    const int code = gd::lifecycle::run_program(platform, gd::app::run_flow);
    // What the run could not say while the screen was up (a WAV capture that failed), once
    // the terminal is back as it was found.
    const std::string note = posix->note_for_the_end();
    posix.reset();
    // Not descriptor 2, which a sound device stuck in its library may still keep quiet.
    write_whole(gd::fd::given_standard_error(), note, kEndingPatienceMs);
    return code;
  } catch (const std::system_error& failure) {
    write_whole(STDOUT_FILENO, set_up_report(gd::is_resource_shortage(failure)), kEndingPatienceMs);
    return 0;
  } catch (const std::bad_alloc&) {
    write_whole(STDOUT_FILENO, set_up_report(true), kEndingPatienceMs);
    return 0;
  } catch (...) {
    write_whole(STDOUT_FILENO, set_up_report(false), kEndingPatienceMs);
    return 0;
  }
}
