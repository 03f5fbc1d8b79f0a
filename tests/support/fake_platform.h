// A whole platform in memory: scripted keys and input bytes, an in-memory screen, recorded
// output, printer and child runs, an injected environment, and a speaker on a virtual step
// clock. Waits never block: a wait moves the script on by one batch (and the step clock by
// one step while tones play); once the script is used up, the terminal hangs up, so a test
// can never hang.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/pc/key_buffer.h"
#include "console/platform/platform.h"
#include "tests/support/fake_speaker.h"

namespace gd::test {

// Key presses as a PC keyboard gives them.
pc::KeyEvent press(std::uint8_t character, std::uint8_t scan = 0);
pc::KeyEvent extended(std::uint8_t scan);
// The Break key (Ctrl+Scroll Lock, Ctrl+Break): no key code, it never enters the buffer.
pc::KeyEvent break_key();
// The keys a text is typed with.
std::vector<pc::KeyEvent> typed(std::string_view text);
// The keys that the bytes a terminal sends in one read decode to, through the key decoder.
std::vector<pc::KeyEvent> decoded_keys(std::string_view bytes);

class FakePlatform final : public platform::Display,
                           public platform::Keyboard,
                           public platform::Streams,
                           public platform::Environment,
                           public platform::Terminal,
                           public platform::Processes {
 public:
  FakePlatform();

  platform::Platform services();

  // The script: keys that arrive together, then a wait boundary. The flow sees a batch at
  // its next look after the wait that reaches it.
  void then_keys(const std::vector<pc::KeyEvent>& keys);
  void then_type(std::string_view text) { then_keys(typed(text)); }
  // Keys already waiting before the program looks for the first time.
  void type_ahead(std::string_view text);

  // Display
  pc::VideoMemory& video() override { return video_; }
  std::optional<pc::Geometry> size() const override { return terminal_size; }
  void present() override { ++presents; }
  bool teletype() const override { return teletype_mode; }
  void write_teletype(std::string_view bytes) override { teletype_bytes += bytes; }
  void end_teletype() override { teletype_mode = false; }

  // Keyboard
  void set_hook(pc::KeyHook* hook) override { keys_.set_hook(hook); }
  void pump() override;
  std::optional<pc::PcKey> peek_key() override;
  std::optional<pc::PcKey> take_key() override;
  void discard_keys() override { keys_.discard(); }
  void wait() override;
  int termination_signal() const override { return termination; }

  // Streams
  bool stdin_is_console() const override { return stdin_console; }
  bool stdout_is_console() const override { return stdout_console; }
  std::optional<std::uint8_t> read_stdin() override;
  void write_stdout(std::string_view bytes) override {
    stdout_bytes += bytes;
    ++stdout_writes;
  }
  platform::DeviceFailure write_printer(std::string_view bytes) override;
  void ring_bell() override;

  // Environment
  const std::vector<std::string>& entries() const override { return environment; }

  // Terminal
  void give_back(bool for_child) override;
  std::optional<platform::CursorReport> take_back() override;

  // Processes
  platform::CommandInterpreter own_interpreter() const override { return own_interpreter_is; }
  int run(const std::string& program, const std::vector<std::string>& arguments) override;

  // What the screen shows, row by row (1-based).
  std::string row(int row) const { return video_.row_text(row); }
  // A row with its trailing blanks removed.
  std::string trimmed_row(int row) const;

  std::optional<pc::Geometry> terminal_size = pc::Geometry{80, 25};
  bool stdin_console = true;
  bool stdout_console = true;
  std::string stdin_bytes;
  std::string stdout_bytes;
  int stdout_writes = 0;  // calls of write_stdout
  std::string printer_bytes;
  // Teletype mode, and what was written in it at the terminal's cursor.
  bool teletype_mode = true;
  std::string teletype_bytes;
  platform::DeviceFailure printer_failure = platform::DeviceFailure::none;
  std::vector<std::string> environment;
  int termination = 0;
  bool script_used_up = false;

  struct Run {
    std::string program;
    std::vector<std::string> arguments;
    friend bool operator==(const Run&, const Run&) = default;
  };
  std::vector<Run> runs;
  int run_result = 0;
  // The system's own interpreter, where the environment names none.
  platform::CommandInterpreter own_interpreter_is{"/bin/sh", "-c"};
  std::function<void(FakePlatform&)> during_run;
  std::optional<platform::CursorReport> cursor_after_child;

  // Every call that hands the terminal around, rings or runs, in order.
  std::vector<std::string> calls;
  int bells = 0;
  int presents = 0;
  int bell_steps = -1;  // the step clock when the first bell rang

  FakeSpeaker speaker;
  FakeWaker waker;

 private:
  pc::VideoMemory video_;
  std::deque<std::vector<pc::KeyEvent>> batches_;
  std::vector<pc::KeyEvent> arrived_;  // the batch the last wait let through
  pc::KeyBuffer keys_{65536};
  std::size_t stdin_next_ = 0;
};

}  // namespace gd::test
