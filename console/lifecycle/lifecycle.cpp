#include "console/lifecycle/lifecycle.h"

#include <cstdint>
#include <optional>
#include <string>

#include "console/platform/audio.h"
#include "console/platform/process_limits.h"

namespace gd::lifecycle {
namespace {

using console::Console;
using console::kNo87Entry;

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kPausePasses = 200;
constexpr int kPauseIterations = 1000;
constexpr StartUpServices::Version kOldestSystem{2, 10};
// What the menu's few nested calls need, with room for the sanitizers' larger frames.
constexpr std::uint64_t kMenuStackBytes = std::uint64_t{256} * 1024;

// The brief pause before the return-to-system wait: a fixed amount of busy work, no clock.
void pause_briefly() {
  volatile int iteration = 0;  // volatile, so that the empty iterations are not dropped
  for (int pass = 0; pass < kPausePasses; ++pass) {
    for (int i = 0; i < kPauseIterations; ++i) iteration = i;
  }
  static_cast<void>(iteration);
}

class HostStartUp final : public StartUpServices {
 public:
  // The version checks have no meaning here; this stands for a system that passes them.
  Version system_version() const override { return {3, 30}; }
  // Every target has floating point in hardware, with the same single-precision results
  // the emulation would give; only the NO87 text is visible.
  bool set_up_floating_point(bool) override { return true; }
  // The stack is the process's own mapping, apart from the data: there is always room.
  bool room_above_stack() const override { return true; }
  // The heap has no records the system could report damaged; running out of it shows as
  // std::bad_alloc, which the failing step turns into "Out of memory".
  Memory take_back_memory() override { return Memory::taken; }
  // The tone queue is fixed storage inside the tone player.
  bool take_tone_storage() override { return true; }
  bool set_up_text_storage() override { return true; }
  bool stack_fits_menu() const override {
    const std::optional<std::uint64_t> limit = platform::stack_limit_bytes();
    return !limit || *limit >= kMenuStackBytes;
  }
};

bool is_older(StartUpServices::Version version, StartUpServices::Version than) {
  return version.major != than.major ? version.major < than.major : version.minor < than.minor;
}

bool is_start_up_family(ErrorCode code) { return code >= error::kRequiresDos; }

// What the ending found taken over, so that the shutdown gives back just that.
struct Progress {
  bool screen_started = false;
};

// Low-level failures are not run-time errors: they have no failing place.
[[noreturn]] void fail_low_level(ErrorCode code) { throw Ending{Ending::Kind::error, code, {}}; }

void set_up_floating_point(Console& console, StartUpServices& machine) {
  bool emulate = false;
  for (const std::string& entry : console.platform.environment.entries()) {
    if (entry.starts_with(kNo87Entry)) emulate = true;
  }
  write_no87_text(console);
  if (!machine.set_up_floating_point(emulate)) fail_low_level(error::kFloatingPointNotLoaded);
}

void take_back_memory(StartUpServices& machine) {
  switch (machine.take_back_memory()) {
    case StartUpServices::Memory::taken: return;
    case StartUpServices::Memory::records_damaged: raise_error(error::kMemoryArenaError);
    case StartUpServices::Memory::block_invalid: raise_error(error::kFarHeapCorrupt);
  }
}

// The steps before the menu's first, in their order; a failure ends at once.
void start_up(Console& console, StartUpServices& machine, Progress& progress) {
  const StartUpServices::Version version = machine.system_version();
  // Too old a system even for the report: the program ends without a word.
  if (version.major < 2) end_program();
  // Recording the display shows nothing; it comes first so that the NO87 text already
  // follows the console's rules for standard output.
  console.screen.start();
  progress.screen_started = true;
  set_up_floating_point(console, machine);
  if (is_older(version, kOldestSystem)) raise_error(error::kRequiresDos);
  // The fault handlers, the keyboard's kind and the console's redirection are the platform's
  // and need no taking over here.
  console.keys.start();
  if (!machine.room_above_stack()) raise_error(error::kStartupOutOfMemory);
  take_back_memory(machine);
  if (!machine.take_tone_storage()) raise_error(error::kOutOfMemory);
  // The interruption check is enabled from here; its first call installs the key handling.
  if (!machine.set_up_text_storage()) raise_error(error::kOutOfMemory);
  // The tone player starts stopped with its queue empty.
  if (!machine.stack_fits_menu()) raise_error(error::kOutOfStackSpace);
}

// Only when both standard input and output are the console; keys typed before the text is
// shown do not end it.
void return_to_system_wait(Console& console) {
  platform::Keyboard& keyboard = console.platform.keyboard;
  console.screen.write_teletype(kLineEnd);
  console.screen.write_teletype(message_text(error::kHitAnyKey));
  // Hidden, as at every other wait; the ending shows it again as it was found.
  console.screen.hide_cursor();
  console.platform.display.present();
  pause_briefly();
  keyboard.pump();
  keyboard.discard_keys();
  for (;;) {
    keyboard.pump();
    if (keyboard.take_key()) break;
    // SIGTERM or SIGHUP ends the wait at once, and the program with it.
    if (keyboard.termination_signal() != 0) return;
    keyboard.wait();
  }
  console.screen.write_teletype(kLineEnd);
}

void write_ending(Console& console, const Ending& ending) {
  switch (ending.kind) {
    case Ending::Kind::end_program:
    case Ending::Kind::terminated: return;
    case Ending::Kind::break_key:
      console.platform.keyboard.pump();
      console.platform.keyboard.discard_keys();
      console.screen.write_teletype(message_text(error::kBreak));
      return;
    case Ending::Kind::error:
      console.screen.write_teletype(report_of(ending.code, ending.place.value_or(FailingPlace{})));
      return;
  }
}

bool wants_wait(const Console& console, const Ending& ending) {
  const platform::Streams& streams = console.platform.streams;
  return ending.code != 0 && !is_start_up_family(ending.code) && streams.stdin_is_console() &&
         streams.stdout_is_console() && console.platform.keyboard.termination_signal() == 0;
}

// A signal that ends the program gives the code a shell shows for a process it ended, also
// one that comes while another ending is under way (in the return-to-system wait, say): what
// ended the process last is what its parent is told.
int exit_code_for(const Console& console, const Ending& ending) {
  if (const int signo = console.platform.keyboard.termination_signal(); signo != 0) {
    return 128 + signo;
  }
  return exit_code_of(ending.code);
}

// The shutdown sequence. Fault handlers, the Break setting and floating point are the
// process's own on this platform, so steps 5 to 7 give back nothing; the terminal's
// settings go back last, with the keyboard handling they belong to.
int shut_down(Console& console, const Ending& ending, const Progress& progress) {
  console.tones.stop_tones();
  if (wants_wait(console, ending)) return_to_system_wait(console);
  if (progress.screen_started && !is_start_up_family(ending.code)) console.screen.give_back();
  console.give_back_keyboard_handling();
  console.platform.terminal.give_back(false);
  return exit_code_for(console, ending);
}

Ending run_until_ending(Console& console, StartUpServices& machine, Progress& progress,
                        const std::function<void(Console&)>& flow) {
  // Start-up is a place of its own, and so is the flow outside its steps; memory that runs
  // out anywhere is the program's "Out of memory", any other exception its "Internal error".
  try {
    at_failing_place(failing_place_of(), [&] { start_up(console, machine, progress); });
    at_failing_place(failing_place_of(), [&] { flow(console); });
    end_program();
  } catch (const Ending& ending) {
    return ending;
  }
}

}  // namespace

StartUpServices& host_start_up() {
  static HostStartUp host;
  return host;
}

int run_program(platform::Platform& platform, const std::function<void(Console&)>& flow,
                StartUpServices& machine) {
  Console console(platform);
  Progress progress;
  Ending ending = run_until_ending(console, machine, progress, flow);
  console.interrupt_keys.end_checks();
  // A terminating signal that came before the ending was raised ends the program at once,
  // as at a check: a read of redirected input that it cut short is no end of the input.
  if (ending.kind != Ending::Kind::terminated && platform.keyboard.termination_signal() != 0) {
    ending = Ending{Ending::Kind::terminated, 0, {}};
  }
  try {
    write_ending(console, ending);
    return shut_down(console, ending, progress);
  } catch (...) {
    // Nothing in the report or the wait ends the program a second time; should it (a
    // signal, memory running out), the terminal still goes back.
    console.tones.stop_tones();
    console.give_back_keyboard_handling();
    console.platform.terminal.give_back(false);
    return exit_code_for(console, ending);
  }
}

}  // namespace gd::lifecycle
