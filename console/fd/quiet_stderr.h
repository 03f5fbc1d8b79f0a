// Standard error pointed at /dev/null while a library that prints on its own is at work (the
// sound device's, from its open to its close), and the standard error the program was given,
// kept aside for the program's own lines and for its children.
#pragma once

namespace gd::fd {

// While one of these lives, on any thread, descriptor 2 is /dev/null; the last one to go
// gives it back. One that outlives the program (a thread stuck in a library) keeps it quiet.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;
};

// The standard error the program was given, quieted or not: descriptor 2 until it is first
// quieted, then a copy of it (close-on-exec) that stays open for the rest of the process.
int given_standard_error();

}  // namespace gd::fd
