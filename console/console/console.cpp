#include "console/console/console.h"

#include <string>
#include <utility>

#include "console/errors/errors.h"

namespace gd::console {
namespace {

using pc::KeyEvent;
using pc::KeyId;

constexpr std::string_view kLineEnd = "\r\n";

bool is_lock_or_alt(KeyId id) {
  return id == KeyId::insert || id == KeyId::caps_lock || id == KeyId::num_lock ||
         id == KeyId::scroll_lock || id == KeyId::alt;
}

bool is_ctrl_or_shift(KeyId id) {
  return id == KeyId::ctrl || id == KeyId::left_shift || id == KeyId::right_shift;
}

}  // namespace

// The first row that matches decides.
bool InterruptKeys::consume(const KeyEvent& event) {
  const bool held = held_;
  // While not held, only presses count; while held, a release counts like a press.
  if (event.release && !held) return false;
  const bool ctrl_only = event.ctrl && !event.alt;
  if (event.id == KeyId::scroll_lock && ctrl_only) {
    raise(held ? pause_event_ : break_event_);
    return true;
  }
  // The Pause key alone is what a PC makes Ctrl+Num Lock of.
  if ((event.id == KeyId::num_lock && ctrl_only) || (event.id == KeyId::pause && !event.alt)) {
    if (!held) raise(pause_event_);
    return true;
  }
  if ((event.id == KeyId::scroll_lock || event.id == KeyId::num_lock) && event.ctrl) return true;
  if (event.id == KeyId::print_screen && event.ctrl) {
    raise(print_echo_event_);
    if (!held) return false;
    raise(pause_event_);
    return true;
  }
  if (is_lock_or_alt(event.id)) return held;
  if (is_ctrl_or_shift(event.id)) return false;
  if (!held) return false;
  raise(pause_event_);
  return true;
}

void InterruptKeys::raise(bool& event) {
  event = true;
  pending_ = true;
  check_due_ = true;
}

InterruptKeys::Taken InterruptKeys::take_events(screen::Screen& screen,
                                                const std::function<void()>& hold) {
  for (;;) {
    check_due_ = false;
    if (!std::exchange(pending_, false)) {
      if (!paused_) return Taken::none;
      hold();
      continue;
    }
    if (std::exchange(print_echo_event_, false)) {
      screen.toggle_print_echo();
      pending_ = true;
    } else if (std::exchange(pause_event_, false)) {
      paused_ = !paused_;
      held_ = paused_;
      pending_ = true;
    } else if (std::exchange(break_event_, false)) {
      paused_ = false;
      held_ = false;
      pending_ = true;
      return Taken::break_requested;
    }
  }
}

Console::Console(platform::Platform& services)
    : platform(services),
      tones(services.speaker, services.waker, [this] { wait_for_tone_step(); }),
      screen(services.display, services.streams, [this] { wait_for_tones(); }),
      keys(services.keyboard, services.streams) {
  keys.set_interruption_check([this] { check_interrupt_keys(); });
}

void Console::wait_for_tones() { tones.wait_while_running(); }

// A signal that ends the program also ends a wait for the tone player (the bell's): the
// keyboard's wait no longer blocks once it has come. Keys typed meanwhile are taken into the
// buffer, as on a PC: left on the terminal they would wake every wait at once and the wait
// would spin until the tones end.
void Console::wait_for_tone_step() {
  platform::Keyboard& keyboard = platform.keyboard;
  if (keyboard.termination_signal() != 0) throw Ending{Ending::Kind::terminated, 0, {}};
  keyboard.wait();
  keyboard.pump();
}

void Console::give_back_keyboard_handling() {
  if (!keyboard_handling_installed_) return;
  platform.keyboard.set_hook(nullptr);
  keyboard_handling_installed_ = false;
}

void Console::check_interrupt_keys() {
  platform::Keyboard& keyboard = platform.keyboard;
  if (!keyboard_handling_installed_) {
    keyboard.set_hook(&interrupt_keys);
    keyboard_handling_installed_ = true;
  }
  auto pump = [&] {
    keyboard.pump();
    if (keyboard.termination_signal() != 0) throw Ending{Ending::Kind::terminated, 0, {}};
  };
  pump();
  const auto taken = interrupt_keys.take_events(screen, [&] {
    keyboard.wait();
    pump();
  });
  if (taken == InterruptKeys::Taken::break_requested) break_ending();
}

void write_no87_text(Console& console) {
  for (const std::string& entry : console.platform.environment.entries()) {
    if (!entry.starts_with(kNo87Entry)) continue;
    const std::size_t text = entry.find_first_not_of(' ', kNo87Entry.size());
    if (text != std::string::npos) {
      console.screen.write_teletype(std::string_view(entry).substr(text));
      console.screen.write_teletype(kLineEnd);
    }
    return;
  }
}

}  // namespace gd::console
