#include <unistd.h>

#include <string_view>

#include "app/menu.h"
#include "console/platform/posix.h"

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
    "  Ctrl+\\ or Ctrl+Break        Break: end the program (Ctrl+C too, in the number entry)\n"
    "  Ctrl+] or Ctrl+NumLock      Pause; any key goes on\n"
    "  Ctrl+^ or Ctrl+PrtSc        print echo on or off\n"
    "\n"
    "Settings (environment):\n"
    "  COMSPEC               the command interpreter, run as COMSPEC /C NAME;\n"
    "                        without it, SHELL -c NAME (or /bin/sh -c NAME)\n"
    "  PATH                  where it looks for NAME; the folder of gamedays comes last\n"
    "  NO87                  its text is written before the intro screen and again\n"
    "                        after each team program\n"
    "  GAMEDAYS_PRINTER      the printer file or device of the print echo\n"
    "                        (default GAMEDAYS.PRN in the current directory)\n"
    "  GAMEDAYS_AUDIO_FILE   write the speaker to this WAV file instead of the sound device\n";

#ifndef GAMEDAYS_VERSION
#define GAMEDAYS_VERSION "unknown"
#endif
constexpr std::string_view kVersion = "gamedays (GAMEDAYS) " GAMEDAYS_VERSION "\n";

// --help and --version answer before the terminal is touched; any other argument is ignored,
// as it always was.
bool answered_option(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view option = argv[1];
  const std::string_view text = option == "--help" ? kHelp : option == "--version" ? kVersion : "";
  if (text.empty()) return false;
  // A failed write has no one to tell.
  for (std::string_view rest = text; !rest.empty();) {
    const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (written <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (answered_option(argc, argv)) return 0;
  auto posix = gd::platform::make_posix_platform(environ);
  gd::platform::Platform platform = posix->services();
  return gd::lifecycle::run_program(platform, gd::app::run_flow);
}
