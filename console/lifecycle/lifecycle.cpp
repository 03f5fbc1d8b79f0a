#include "console/lifecycle/lifecycle.h"

#include <string>

#include "console/platform/audio.h"

namespace gd::lifecycle {
namespace {

using platform::KeyEvent;
using platform::KeyId;

constexpr std::string_view kNo87Entry = "NO87=";
constexpr int kPausePasses = 200;
constexpr int kPauseIterations = 1000;

bool is_lock_or_alt(KeyId id) {
  return id == KeyId::insert || id == KeyId::caps_lock || id == KeyId::num_lock ||
         id == KeyId::scroll_lock || id == KeyId::alt;
}

bool is_ctrl_or_shift(KeyId id) {
  return id == KeyId::ctrl || id == KeyId::left_shift || id == KeyId::right_shift;
}

// The brief pause before the return-to-system wait: a fixed amount of busy work, no clock.
void pause_briefly() {
  for (int pass = 0; pass < kPausePasses; ++pass) {
    for (volatile int i = 0; i < kPauseIterations; i = i + 1) {
    }
  }
}

}  // namespace

// The first row that matches decides.
bool InterruptKeys::consume(const KeyEvent& event) {
  const bool held = held_.load();
  // While not held, only presses count; while held, a release counts like a press.
  if (event.release && !held) return false;
  const bool ctrl_only = event.ctrl && !event.alt;
  if (event.id == KeyId::scroll_lock && ctrl_only) {
    raise(held ? pause_event_ : break_event_);
    return true;
  }
  if (event.id == KeyId::num_lock && ctrl_only) {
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

void InterruptKeys::raise(std::atomic<bool>& event) {
  event.store(true);
  pending_.store(true);
}

InterruptKeys::Taken InterruptKeys::take_events(screen::Screen& screen,
                                                const std::function<void()>& hold) {
  for (;;) {
    if (!pending_.exchange(false)) {
      if (!paused_) return Taken::none;
      hold();
      continue;
    }
    if (print_echo_event_.exchange(false)) {
      screen.toggle_print_echo();
      pending_.store(true);
    } else if (pause_event_.exchange(false)) {
      paused_ = !paused_;
      held_.store(paused_);
      pending_.store(true);
    } else if (break_event_.exchange(false)) {
      paused_ = false;
      held_.store(false);
      pending_.store(true);
      return Taken::break_requested;
    }
  }
}

Console::Console(platform::Platform& services)
    : platform(services),
      tones(services.speaker, services.waker, [&keyboard = services.keyboard] { keyboard.wait(); }),
      screen(services.display, services.streams, [this] { tones.wait_while_running(); }),
      keys(services.keyboard, services.streams) {
  keys.set_interruption_check([this] { check_interrupt_keys(); });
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
    if (text != std::string::npos) console.screen.write_teletype(entry.substr(text) + "\r\n");
    return;
  }
}

namespace {

// Only when both standard input and output are the console; keys typed before it do not
// end it.
void return_to_system_wait(Console& console) {
  platform::Keyboard& keyboard = console.platform.keyboard;
  console.screen.write_teletype("\r\n");
  console.screen.write_teletype(message_text(error::kHitAnyKey));
  pause_briefly();
  keyboard.pump();
  keyboard.discard_keys();
  for (;;) {
    keyboard.pump();
    if (keyboard.take_key() || keyboard.termination_signal() != 0) break;
    keyboard.wait();
  }
  console.screen.write_teletype("\r\n");
}

void write_ending(Console& console, const Ending& ending) {
  switch (ending.kind) {
    case Ending::Kind::end_program:
    case Ending::Kind::terminated:
      return;
    case Ending::Kind::break_key:
      console.platform.keyboard.discard_keys();
      console.screen.write_teletype(message_text(error::kBreak));
      return;
    case Ending::Kind::error:
      console.screen.write_teletype(report_of(ending.code, ending.place));
      return;
  }
}

int shut_down(Console& console, const Ending& ending) {
  console.tones.stop_tones();
  const bool both_console = console.platform.streams.stdin_is_console() &&
                            console.platform.streams.stdout_is_console();
  const bool low_level = ending.code >= error::kRequiresDos;
  if (ending.code != 0 && both_console && !low_level &&
      console.platform.keyboard.termination_signal() == 0) {
    return_to_system_wait(console);
  }
  if (!low_level) console.screen.give_back();
  console.platform.keyboard.set_hook(nullptr);
  // The keyboard, the timer and the terminal's settings go back together: the terminal is
  // what this platform has of them. Memory, fault handlers and floating point are the
  // process's own and need nothing.
  console.platform.terminal.give_back(false);
  if (ending.kind == Ending::Kind::terminated) {
    return 128 + console.platform.keyboard.termination_signal();
  }
  return exit_code_of(ending.code);
}

void start_up(Console& console) {
  // The operating-system version checks have no meaning here, and memory and the stack are
  // the process's own, so start-up is the floating-point set-up's text and the console.
  console.screen.start();
  console.keys.start();
  write_no87_text(console);
}

}  // namespace

int run_program(platform::Platform& platform, const std::function<void(Console&)>& flow) {
  Console console(platform);
  try {
    try {
      start_up(console);
      flow(console);
      end_program();
    } catch (const Ending& ending) {
      write_ending(console, ending);
      return shut_down(console, ending);
    }
  } catch (const Ending& late) {
    // An ending while the report was written or the wait ran: the terminal still goes back.
    console.tones.stop_tones();
    console.platform.terminal.give_back(false);
    return exit_code_of(late.code);
  }
}

}  // namespace gd::lifecycle
