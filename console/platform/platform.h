// The services of the machine and the operating system that the console services call, as
// narrow interfaces. `make_posix_platform` provides them on a POSIX terminal; the tests have
// fakes. Nothing above this layer touches a file descriptor, termios, the environment, a
// signal or a clock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/keys.h"
#include "console/pc/video.h"
#include "console/platform/device_failure.h"

namespace gd::platform {

// The display: the adapter's video memory and the means to show it.
class Display {
 public:
  virtual ~Display() = default;
  virtual pc::VideoMemory& video() = 0;
  // The size the display shows; none when there is no terminal at all.
  virtual std::optional<pc::Geometry> size() const = 0;
  // Sends what changed since the last call, as one write. Called before every wait, before a
  // child program runs and before the program ends. Draws nothing in teletype mode.
  virtual void present() = 0;

  // Teletype mode, from start and again after a child program until the screen is first
  // cleared: the terminal keeps what it shows (the user's screen, what the child left), and
  // text is written at the terminal's own cursor, as a teletype writes.
  virtual bool teletype() const = 0;
  virtual void write_teletype(std::string_view bytes) = 0;
  // The next present draws the whole video memory.
  virtual void end_teletype() = 0;

  // Whether the function-key line can be shown: a terminal that takes the screen as lines
  // shows the rows up to the cursor's, never the last row's keys.
  virtual bool shows_function_key_line() const { return true; }
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual void set_hook(pc::KeyHook* hook) = 0;
  // Takes in whatever the terminal has sent, without waiting: each key passes the hook and,
  // unless consumed, enters the keyboard buffer.
  virtual void pump() = 0;
  virtual std::optional<pc::PcKey> peek_key() = 0;
  virtual std::optional<pc::PcKey> take_key() = 0;
  virtual void discard_keys() = 0;
  // Blocks until something may have changed: terminal input, a signal, a wake-up from the
  // tone player. May return early; callers look again. Presents the display first.
  virtual void wait() = 0;
  // The signal that asks the program to end at once (SIGTERM, SIGHUP, or a hang-up of the
  // terminal, reported as SIGHUP); 0 while none came.
  virtual int termination_signal() const = 0;
};

// Wakes a blocked `Keyboard::wait` from another thread (the tone player's clock).
class Waker {
 public:
  virtual ~Waker() = default;
  virtual void wake() = 0;
};

// Standard input and output, the printer device and the bell.
class Streams {
 public:
  virtual ~Streams() = default;
  virtual bool stdin_is_console() const = 0;
  virtual bool stdout_is_console() const = 0;
  // One byte of standard input; nothing at its end, or when the Break key (SIGINT) came
  // while the read waited.
  virtual std::optional<std::uint8_t> read_stdin() = 0;
  // Whether the last read gave nothing for the Break key rather than the end; asking clears it.
  virtual bool take_interruption() { return false; }
  // Write errors are ignored: a closed pipe must not end the program.
  virtual void write_stdout(std::string_view bytes) = 0;
  virtual DeviceFailure write_printer(std::string_view bytes) = 0;
  virtual void ring_bell() = 0;
};

class Environment {
 public:
  virtual ~Environment() = default;
  // The environment block: entries "NAME=value" in their original order.
  virtual const std::vector<std::string>& entries() const = 0;
};

// Where the terminal says its cursor stands, in its answer to a cursor position request.
struct CursorReport {
  int row = 0;  // 1-based
  int column = 0;
  friend bool operator==(const CursorReport&, const CursorReport&) = default;
};

// The terminal as a whole: given to a child program and taken back, given back at the end.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Presents the display, then gives the terminal back as it was found, the cursor shown
  // where the video memory has it. For a child program the cursor keeps the video memory's
  // shape; at the end it gets the shape it had at start.
  virtual void give_back(bool for_child) = 0;
  // Takes the terminal over again after a child; returns where the child left the cursor when
  // the terminal tells. The next present redraws everything.
  virtual std::optional<CursorReport> take_back() = 0;
};

// A command interpreter: its program, and the option that has it run one command and end.
struct CommandInterpreter {
  std::string program;
  std::string option;
  friend bool operator==(const CommandInterpreter&, const CommandInterpreter&) = default;
};

// Starting the command interpreter.
class Processes {
 public:
  virtual ~Processes() = default;
  // The system's own interpreter, for an environment that names none.
  virtual CommandInterpreter own_interpreter() const = 0;
  // Runs `program` with `arguments` (not including the program name) and waits for it to end.
  // Returns 0 on success, 8 when memory ran out, another nonzero code when it could not start.
  virtual int run(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// The speaker and the tone player's step clock: see console/platform/audio.h.
class Speaker;

struct Platform {
  Display& display;
  Keyboard& keyboard;
  Waker& waker;
  Streams& streams;
  Environment& environment;
  Terminal& terminal;
  Processes& processes;
  Speaker& speaker;
};

}  // namespace gd::platform
