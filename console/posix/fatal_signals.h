// The signals that end the process at once (a crash, an abort): the terminal is given back
// on the way out, with only what a signal handler may call, and the process then ends by the
// same signal, so that its parent sees what ended it.
#pragma once

#include <termios.h>

#include <string_view>

namespace gd::posix {

// While armed, a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) writes `reset` to the
// terminal `fd` and sets `found` again, once, before the process ends. `reset` is copied; what
// does not fit the handler's fixed room is left out. Safe to call again at any time.
void arm_fatal_signal_restore(int fd, const termios& found, std::string_view reset);
// The terminal is not the program's now (given back, or to a child): a fatal signal leaves it.
void disarm_fatal_signal_restore();

// Installs the handlers once; a later call does nothing. A fault the kernel raised goes on to
// the handler found before (a sanitizer's, with its report) once the terminal is back; any
// other ends the process by the signal's default action.
void install_fatal_signal_handlers();

}  // namespace gd::posix
