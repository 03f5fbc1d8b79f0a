// Start-up, the interruption keys, the endings with their reports, and the shutdown sequence.
// `Console` holds the one instance of each console service, passed down explicitly.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "console/keyboard/keyboard.h"
#include "console/errors/errors.h"
#include "console/platform/platform.h"
#include "console/screen/screen.h"
#include "console/sound/sound.h"

namespace gd::lifecycle {

inline constexpr std::string_view kModuleName = "GAMEDAYS";

// The text of message `code` (for codes below 100 hex, of message 1000 hex plus the code).
std::string_view message_text(ErrorCode code);
// What `raise_error` writes for `code` failing at `place`, line ends included.
std::string report_of(ErrorCode code, FailingPlace place);
// The exit code of an ending with `code`.
int exit_code_of(ErrorCode code);

// The Break, Pause and print-echo keys: the keyboard side sees every key first and sets
// event flags; the interruption check takes them.
class InterruptKeys final : public platform::KeyHook {
 public:
  bool consume(const platform::KeyEvent& event) override;
  // From a key that raised an event until the next check takes events: a PC's check would
  // have run before the next press.
  bool check_due() const override { return check_due_.load() && !checks_ended_; }
  // Once an ending is under way no check runs again: keys are no longer held back for one.
  void end_checks() { checks_ended_ = true; }

  enum class Taken { none, break_requested };
  // Takes the pending events in the order print echo, pause, break. While paused, `hold`
  // waits for the next event.
  Taken take_events(screen::Screen& screen, const std::function<void()>& hold);

  bool paused() const { return paused_; }

 private:
  void raise(std::atomic<bool>& event);

  std::atomic<bool> pending_{false};
  std::atomic<bool> break_event_{false};
  std::atomic<bool> pause_event_{false};
  std::atomic<bool> print_echo_event_{false};
  std::atomic<bool> held_{false};  // keyboard side; changed only by the check
  std::atomic<bool> check_due_{false};
  bool paused_ = false;            // check side
  bool checks_ended_ = false;
};

class Console {
 public:
  explicit Console(platform::Platform& services);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Made before every step of the flow and inside the steps that wait.
  void check_interrupt_keys();
  // Takes the keyboard handling away again, if the first check had installed it.
  void give_back_keyboard_handling();

  platform::Platform& platform;
  sound::TonePlayer tones;
  screen::Screen screen;
  keyboard::KeyReader keys;
  InterruptKeys interrupt_keys;

 private:
  bool keyboard_handling_installed_ = false;
};

// The floating-point set-up's visible part: the text of an entry "NO87=...", written to
// standard output with a line end; nothing for an empty or blank value.
void write_no87_text(Console& console);

// What start-up asks of the machine and the operating system before the menu's first step.
// `host_start_up` answers for this process; tests hand in their own answers to reach the
// failures that a POSIX process cannot meet.
class StartUpServices {
 public:
  struct Version {
    int major = 0;
    int minor = 0;  // in hundredths: 2.10 is {2, 10}
  };
  enum class Memory { taken, records_damaged, block_invalid };

  virtual ~StartUpServices() = default;
  virtual Version system_version() const = 0;
  // False when neither a coprocessor nor the emulation can be set up.
  virtual bool set_up_floating_point(bool emulate) = 0;
  virtual bool room_above_stack() const = 0;
  virtual Memory take_back_memory() = 0;
  virtual bool take_tone_storage() = 0;
  virtual bool set_up_text_storage() = 0;
  virtual bool stack_fits_menu() const = 0;
};

// This process's answers: a system of version 3.30 (the device-failure rules of version 3
// apply), floating point always in hardware, memory and stack the process's own.
StartUpServices& host_start_up();

// Runs start-up and `flow`; however the program ends, writes what the ending writes, runs
// the shutdown sequence and returns the exit code: 0, 255 for the low-level failures, and
// 128 plus the signal when SIGTERM or SIGHUP (or a hang-up of the terminal) ended it. Such a
// signal during the return-to-system wait ends the wait; the ending keeps its own code.
int run_program(platform::Platform& platform, const std::function<void(Console&)>& flow,
                StartUpServices& machine = host_start_up());

}  // namespace gd::lifecycle
