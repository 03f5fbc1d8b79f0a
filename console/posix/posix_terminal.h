// The controlling terminal: its descriptor, raw mode and what must be undone.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/posix/signals.h"

namespace gd::posix {

// Whether `fd` is the controlling terminal itself: a terminal whose session is ours.
bool is_our_terminal(int fd);

class TerminalSession {
 public:
  // Opens the controlling terminal; `is_open` tells whether there is one.
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool is_taken() const { return taken_; }

  // Raw mode: no echo, no signals or flow control from keys, no CR/LF translation. The bytes
  // the line discipline took in before (typed ahead under the found settings) are read at
  // once and given back their CR and NL; `read_available` hands them out first. 0 once the
  // terminal is taken (or was already, or there is none); otherwise the errno of the refusal.
  int take();
  bool holds_type_ahead() const { return !type_ahead_.empty(); }
  // After a stop by a signal that could not be caught (SIGSTOP, SIGTTIN), the shell gave the
  // terminal its own settings: raw mode again, where they are not ours now. 0, or the errno
  // of the terminal's refusal.
  int take_again();
  // The terminal refused raw mode for good: the program goes on in the settings it found, to
  // show its report and end, and gives them back as they are.
  void keep_found_settings();
  // Back as found: keyboard protocol off, Alt as the terminal had it, then `restore` (the
  // renderer's undo of what its frames set), settings as found. Pending output is sent first by the
  // caller.
  void give_back(std::string_view restore);

  // The pipe that a write waiting for room watches for the signals that end the program.
  void watch_signals(const SelfPipe& signals) { signals_ = &signals; }
  // Writes all of `bytes` (see write_waiting). False once the terminal is gone.
  bool write_all(std::string_view bytes);
  // The bytes waiting on the terminal, without blocking; empty when none. Sets `hung_up`.
  // What was typed ahead of raw mode comes first.
  std::string read_available();
  bool hung_up() const { return hung_up_; }

  // Size in columns and rows; none when the terminal does not say.
  std::optional<std::pair<int, int>> size() const;
  const termios& found() const { return found_; }

  // The modes switched on while the program has the terminal, each switched off again by
  // give_back. The kitty keyboard protocol's `flags`, pushed on the terminal's stack of them
  // and popped again:
  void push_kitty_flags(int flags);
  bool kitty_flags_pushed() const { return kitty_on_; }
  // Sets the flags on top of the stack: the terminal's own again, over what a child left.
  void set_kitty_flags(int flags);
  // xterm's metaSendsEscape, switched on because the terminal had it off, and off again.
  void switch_meta_escape_on();
  // The alternate screen: `enter` now, `leave` at give_back after everything else; with
  // `scroll`, its alternate scroll mode too (the wheel sends the cursor keys there).
  void switch_alternate_screen_on(const std::string& enter, const std::string& leave, bool scroll);
  // The keypad's transmit mode: `transmit` now, `local` at give_back.
  void switch_keypad_on(const std::string& transmit, const std::string& local);
  // What a fatal signal sends, besides the modes switched on here, before the settings go
  // back (see fatal_signals.h): the undo of what the frames set.
  void set_fatal_reset(std::string reset);

 private:
  void restore_found();
  void prepare_for_fatal_signal();

  int fd_ = -1;
  const SelfPipe* signals_ = nullptr;
  termios found_{};
  termios raw_{};
  bool taken_ = false;
  bool kitty_on_ = false;
  bool meta_escape_on_ = false;
  std::string keypad_local_;     // what switches the keypad's transmit mode off, while it is on
  std::string leave_alternate_;  // what leaves the alternate screen, while it is on
  bool hung_up_ = false;
  std::string type_ahead_;
  std::string fatal_reset_;
};

// `bytes` as typed, from what the line discipline made of them under the input flags
// `found_iflag`: ICRNL turned Enter into NL, INLCR turned Ctrl+J into CR. Where a byte may
// have been either key it is taken for Enter, by far the more often pressed. A CR that IGNCR
// dropped is gone for good.
std::string undo_input_translation(std::string bytes, tcflag_t found_iflag);

}  // namespace gd::posix
