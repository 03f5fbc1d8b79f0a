// The controlling terminal as the PC's console: the video memory presented on it through the
// renderer (`Display`), its keys decoded into the keyboard buffer (`Keyboard`), the wait in
// poll on it and on the wake-up pipe (`Waker`), its answers, and its hand-over to a child and
// back (`Terminal`). Signals are acted on here, at each look at the keyboard.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/key_buffer.h"
#include "console/pc/video.h"
#include "console/platform/audio.h"
#include "console/platform/platform.h"
#include "console/posix/posix.h"
#include "console/posix/posix_terminal.h"
#include "console/posix/signals.h"
#include "console/posix/streams.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_caps.h"

namespace gd::posix {

class TerminalConsole final : public platform::Display,
                              public platform::Keyboard,
                              public platform::Waker,
                              public platform::Terminal {
 public:
  // Installs the signal handlers and takes the terminal over, if there is one; throws
  // std::system_error when the terminal refuses.
  TerminalConsole(TerminalSession& session, const SelfPipe& signals, PosixStreams& streams,
                  platform::Speaker& speaker, const terminal::TerminalCapabilities& capabilities,
                  TerminalUse use);
  // Whatever is still taken goes back, also when the program ends by an exception.
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  pc::VideoMemory& video() override { return video_; }
  std::optional<pc::Geometry> size() const override;
  void present() override;
  bool teletype() const override { return teletype_; }
  void write_teletype(std::string_view bytes) override;
  void end_teletype() override;
  bool shows_function_key_line() const override;
  void set_hook(pc::KeyHook* hook) override { keys_.set_hook(hook); }
  void pump() override;
  std::optional<pc::PcKey> peek_key() override { return keys_.peek(); }
  std::optional<pc::PcKey> take_key() override { return keys_.take(); }
  void discard_keys() override { keys_.discard(); }
  void wait() override;
  int termination_signal() const override;
  void wake() override { pipe_.wake(); }
  void give_back(bool for_child) override;
  std::optional<platform::CursorReport> take_back() override;

 private:
  using Clock = std::chrono::steady_clock;

  int take_over(bool after_child);  // 0, or the errno of the terminal's refusal
  void ask(const std::string& query);
  void take_kitty_flags(int flags);
  void show_teletype_cursor(bool visible);
  void hand_back(bool for_child);
  template <class Done>
  void read_terminal_until(Clock::time_point deadline, Done done, bool through_signals = false);
  void pop_kitty_flags_left();
  std::string child_leftovers_reset() const;
  void act_on_signals();
  void take_raw_mode_again();
  void note_raw_mode(int refused);
  void resized();
  std::string fatal_reset() const;
  void stop_until_continued();
  void decode(const std::string& bytes);
  void dispatch();

  TerminalSession& session_;
  const SelfPipe& pipe_;
  PosixStreams& streams_;
  platform::Speaker& speaker_;
  const terminal::TerminalCapabilities capabilities_;
  pc::VideoMemory video_;
  terminal::Renderer renderer_;
  terminal::KeyDecoder decoder_;
  std::vector<terminal::Decoded> decoded_;
  pc::KeyBuffer keys_;
  std::optional<pc::Geometry> shown_;  // the terminal's size, as last asked
  bool terminal_ready_ = false;        // the last wait's poll saw input (or a hang-up)
  Clock::time_point last_look_{};      // when the terminal was last polled or read
  std::optional<platform::CursorReport> cursor_report_;
  int hang_up_signal_ = 0;
  bool took_input_ = false;  // since the last wait
  const bool keys_from_terminal_;
  const bool alternate_screen_wanted_;
  int answers_due_ = 0;  // device attributes asked for and not yet answered
  Clock::time_point last_query_{};
  enum class Answering { unknown, yes, never };
  Answering answering_ = Answering::unknown;
  bool asked_first_ = false;
  bool kitty_ = false;  // the terminal speaks the kitty keyboard protocol
  int kitty_found_flags_ = 0;
  bool taking_back_ = false;       // the answers after a child are being read
  std::optional<int> kitty_left_;  // the flags on top of the stack after a child
  // After a child, the alternate screen mode it left on (1049 or 1047), 0 when off, none when
  // the terminal did not say.
  std::optional<int> alternate_screen_;
  bool meta_escape_ = false;  // Alt is switched to ESC-prefixed while the program runs
  bool draining_ = false;
  bool teletype_ = true;
  bool teletype_cursor_hidden_ = false;
  // Since when the terminal refuses raw mode after a stop; none while it has it.
  std::optional<Clock::time_point> raw_refused_since_;
};

}  // namespace gd::posix
