// The platform on POSIX: the controlling terminal as display and keyboard, the standard
// streams, the environment block, posix_spawn for the interpreter, and the speaker.
#pragma once

#include <memory>
#include <string>

#include "console/platform/platform.h"
#include "console/posix/streams.h"

namespace gd::posix {

class PosixPlatform {
 public:
  virtual ~PosixPlatform() = default;
  virtual platform::Platform services() = 0;
  // What went wrong on the way that the screen could not show (a WAV capture that stopped),
  // for standard error once the program has ended; empty when nothing did.
  virtual std::string note_for_the_end() const = 0;
};

// Where the program's keys come from: always the terminal (the team program), or standard
// input when it is redirected and the terminal otherwise (the menu).
enum class KeySource { terminal, standard_input };

// Which screen the program draws on: the main one, whose last picture stays when the program
// ends (the menu), or, where the terminal has it, the alternate screen, as less and man do,
// so that the screen the program was started from is back at its end (the team pages).
enum class ScreenUse { main, alternate };

// How a program uses the terminal: where its keys come from, which screen it draws on.
struct TerminalUse {
  KeySource keys = KeySource::standard_input;
  ScreenUse screen = ScreenUse::main;
};

// Takes the terminal over (raw mode) when the process has one; the destructor gives back
// whatever is still taken, so the terminal is left as it was found however `main` ends.
// `closed`: the standard streams that were closed at start (see
// point_closed_standard_streams_at_null).
std::unique_ptr<PosixPlatform> make_posix_platform(char** environment_block,
                                                   KeySource keys = KeySource::standard_input,
                                                   ClosedStreams closed = {},
                                                   ScreenUse screen = ScreenUse::main);

}  // namespace gd::posix
