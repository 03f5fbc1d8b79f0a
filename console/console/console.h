// The console: one instance of each console service, passed down explicitly, and the order
// in which they wait on one another at run time:
//
//   screen ──► sound ──► keyboard ──► interruption check ──► an ending, up to the lifecycle
//
// A bell on the screen waits for the tones to end; a wait of the tone player takes in the
// keys typed meanwhile; every key the keyboard reads runs the interruption check first; the
// Break key and a signal that ends the program end it there, with an `Ending` that unwinds to
// the lifecycle's `run_program`. Each arrow but the last is one member function of `Console`
// below, handed to the service it serves when the console is made.
#pragma once

#include <functional>
#include <string_view>

#include "console/errors/errors.h"
#include "console/keyboard/keyboard.h"
#include "console/platform/platform.h"
#include "console/screen/screen.h"
#include "console/sound/sound.h"

namespace gd::console {

// The Break, Pause and print-echo keys: the keyboard side sees every key first and sets
// event flags; the interruption check takes them. Both sides run on the flow's thread, the
// keyboard side inside the keyboard's pump.
class InterruptKeys final : public pc::KeyHook {
 public:
  bool consume(const pc::KeyEvent& event) override;
  // From a key that raised an event until the next check takes events: a PC's check would
  // have run before the next press.
  bool check_due() const override { return check_due_ && !checks_ended_; }
  // Once an ending is under way no check runs again: keys are no longer held back for one.
  void end_checks() { checks_ended_ = true; }

  enum class Taken { none, break_requested };
  // Takes the pending events in the order print echo, pause, break. While paused, `hold`
  // waits for the next event.
  Taken take_events(screen::Screen& screen, const std::function<void()>& hold);

  bool paused() const { return paused_; }

 private:
  void raise(bool& event);

  bool pending_ = false;
  bool break_event_ = false;
  bool pause_event_ = false;
  bool print_echo_event_ = false;
  bool held_ = false;  // keyboard side; changed only by the check
  bool check_due_ = false;
  bool paused_ = false;  // check side
  bool checks_ended_ = false;
};

class Console {
 public:
  explicit Console(platform::Platform& services);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // keyboard -> interruption check: made before every step of the flow and inside the steps
  // that wait. Takes in the keys the terminal has sent; raises the Break ending for the Break
  // key, ends the program at SIGTERM or SIGHUP, and holds here while paused.
  void check_interrupt_keys();
  // Takes the keyboard handling away again, if the first check had installed it.
  void give_back_keyboard_handling();

  platform::Platform& platform;
  sound::TonePlayer tones;
  screen::Screen screen;
  keyboard::KeyReader keys;
  InterruptKeys interrupt_keys;

 private:
  // screen -> sound: the bell waits until the tones have ended.
  void wait_for_tones();
  // sound -> keyboard: one wait of the tone player, ended by a key, a tone step or a signal.
  void wait_for_tone_step();

  bool keyboard_handling_installed_ = false;
};

// The entry that asks for the floating-point emulation.
inline constexpr std::string_view kNo87Entry = "NO87=";

// The floating-point set-up's visible part: the text of an entry "NO87=...", written to
// standard output with a line end; nothing for an empty or blank value.
void write_no87_text(Console& console);

}  // namespace gd::console
