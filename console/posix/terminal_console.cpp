#include "console/posix/terminal_console.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <system_error>
#include <utility>

#include "console/posix/fatal_signals.h"

namespace gd::posix {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kTypeAhead = 65536;  // keys held in the keyboard buffer at most
// Every query ends with a request for the primary device attributes, which every terminal
// answers, and answers last: once that answer is in, nothing of the query is still on its way.
//   CSI ? u          the kitty keyboard flags: none before the attributes means no kitty protocol
//   CSI ? 1036 $ p   whether Alt sends ESC first (xterm's metaSendsEscape); reset (2), Alt+a
//                    comes as the 8-bit character a with acute
//   u7 (CSI 6n)      where the cursor is, after a child program
//   CSI c            the primary device attributes
constexpr std::string_view kAttributesQuery = "\x1b[c";
constexpr std::string_view kKittyQuery = "\x1b[?u";
constexpr std::string_view kMetaQuery = "\x1b[?1036$p";
constexpr int kMetaSendsEscape = 1036;
constexpr int kModeReset = 2;
// What a child may have left on that the screen or the keys rely on being off: origin mode,
// insert mode, mouse reporting (X10, normal, button, any motion; UTF-8, SGR and urxvt
// encodings), focus reports, reverse video, bracketed paste, xterm's modifyOtherKeys (back to
// the terminal's own setting); and autowrap, which they rely on being on.
constexpr std::string_view kChildLeftovers =
    "\x1b[?6l\x1b[4l\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l"
    "\x1b[?1015l\x1b[?1004l\x1b[?5l\x1b[?2004l\x1b[>4m\x1b[?7h";
// Whether the child left the alternate screen on (DECRQM). Switching it off where it is not on
// is not harmless: rxvt-unicode's ?1047l clears the main screen then, and its ?1049l does not.
constexpr std::string_view kAlternateScreenQuery = "\x1b[?1049$p\x1b[?1047$p";
constexpr int kAlternateScreen = 1049;
constexpr int kAlternateScreenCleared = 1047;
constexpr int kModeSet = 1;
constexpr int kModePermanentlySet = 3;
// A child may have pushed kitty flags and left them: the stack is popped until its top holds
// the flags the terminal had, at most as deep as kitty's stack goes.
constexpr int kKittyStackDepth = 8;
constexpr std::string_view kKittyPop = "\x1b[<u";
// How long after its query an answer is still waited for before the terminal is given back:
// a slow link's answers come late, and any left on their way would be read by the shell. A
// terminal that has not answered the first query by then is asked nothing again, so a
// terminal that never answers costs this once at most, and only at a hand-over or an ending
// that comes this soon after the start.
constexpr std::chrono::milliseconds kAnswerWait{2500};
// After a child the menu goes on without the cursor's place once this has passed.
constexpr std::chrono::milliseconds kCursorReportWait{200};
// A terminal that refuses raw mode after a stop is asked again at every wake-up, and at least
// this often; refused for the bound, the program ends in its "Internal error".
constexpr std::chrono::milliseconds kRawModeRetry{100};
constexpr std::chrono::milliseconds kRawModeRefusalBound{1000};
// The terminal is read when the wait's poll says it has something. A flow busy for longer
// than this between waits reads it anyway, so that Break is seen while it works.
constexpr std::chrono::milliseconds kBusyLook{20};

}  // namespace

TerminalConsole::TerminalConsole(TerminalSession& session, const SelfPipe& signals,
                                 PosixStreams& streams, platform::Speaker& speaker,
                                 const terminal::TerminalCapabilities& capabilities,
                                 TerminalUse use)
    : session_(session),
      pipe_(signals),
      streams_(streams),
      speaker_(speaker),
      capabilities_(capabilities),
      renderer_(capabilities),
      decoder_(capabilities.keys),
      keys_(kTypeAhead),
      keys_from_terminal_(use.keys == KeySource::terminal || streams.stdin_is_console()),
      alternate_screen_wanted_(use.screen == ScreenUse::alternate) {
  session_.watch_signals(pipe_);
  install_signal_handlers(pipe_);
  install_fatal_signal_handlers();
  // A terminal that refuses raw mode at the start would leave the program blind: no key
  // read, nothing drawn. (Later, after a child, a refusal counts as a hang-up.)
  if (const int refused = take_over(false); refused != 0) {
    throw std::system_error(refused, std::generic_category(), "the terminal's raw mode");
  }
}

TerminalConsole::~TerminalConsole() {
  if (session_.is_taken()) {
    present();
    // The hook's owner may be gone by now; a key read while the answers are dropped is
    // dropped too.
    keys_.set_hook(nullptr);
    hand_back(false);
  }
}

std::optional<pc::Geometry> TerminalConsole::size() const {
  if (!shown_)
    return session_.is_open() ? std::optional<pc::Geometry>(pc::Geometry{80, 25}) : std::nullopt;
  return shown_;
}

void TerminalConsole::present() {
  if (take_resized()) resized();
  if (!session_.is_taken()) return;
  if (teletype_) {
    show_teletype_cursor(video_.cursor.visible);
    return;
  }
  // A frame that did not get through leaves the terminal's picture unknown.
  if (!session_.write_all(renderer_.frame(video_, shown_.value_or(video_.geometry())))) {
    renderer_.forget();
  }
}

// The size is asked for when it may have changed (at a take-over, a SIGWINCH, a continue),
// not at every frame.
void TerminalConsole::resized() {
  const auto shown = session_.size();
  shown_ =
      shown ? std::optional<pc::Geometry>(pc::Geometry{shown->first, shown->second}) : std::nullopt;
  renderer_.forget();
  session_.set_fatal_reset(fatal_reset());
}

// What a fatal signal sends: the frames' scroll region, rendition and cursor shape back to the
// terminal's own, the cursor shown on a line of its own below the last row, where the shell
// goes on (where the frames left it, only the renderer knows).
std::string TerminalConsole::fatal_reset() const {
  if (renderer_.line_terminal()) return {};
  const int rows = shown_.value_or(video_.geometry()).rows;
  std::string reset;
  if (!capabilities_.scroll_region.empty()) {
    reset += terminal::expand(capabilities_.scroll_region, 0, rows - 1);
  }
  reset += terminal::expand(capabilities_.normal_rendition);
  reset += terminal::expand(capabilities_.cursor_style_reset);
  reset += terminal::expand(capabilities_.cursor_address, rows - 1, 0);
  reset += "\r\n";
  reset += terminal::expand(capabilities_.show_cursor);
  return reset;
}

void TerminalConsole::end_teletype() {
  teletype_ = false;
  teletype_cursor_hidden_ = false;
}

bool TerminalConsole::shows_function_key_line() const { return !renderer_.line_terminal(); }

// Text written as a teletype leaves the picture alone; only the cursor's visibility follows
// the console's, so that it is hidden at a wait here as at every other.
void TerminalConsole::show_teletype_cursor(bool visible) {
  if (teletype_cursor_hidden_ == !visible) return;
  session_.write_all(
      terminal::expand(visible ? capabilities_.show_cursor : capabilities_.hide_cursor));
  teletype_cursor_hidden_ = !visible;
}

void TerminalConsole::write_teletype(std::string_view bytes) {
  if (session_.is_taken()) session_.write_all(terminal::teletype_text(bytes));
}

void TerminalConsole::pump() {
  act_on_signals();
  // The rest of a burst that an interruption key held back goes on now, if the check ran.
  keys_.deliver();
  if (!session_.is_taken()) return;
  if (std::exchange(terminal_ready_, false) || session_.holds_type_ahead() ||
      Clock::now() - last_look_ >= kBusyLook) {
    last_look_ = Clock::now();
    decode(session_.read_available());
  }
  decoded_.clear();
  if (decoder_.expire_if_due(Clock::now(), decoded_)) {
    took_input_ = took_input_ || !decoded_.empty();
    dispatch();
  }
  if (session_.hung_up() && hang_up_signal_ == 0) hang_up_signal_ = SIGHUP;
}

void TerminalConsole::wait() {
  streams_.flush_stdout();
  present();
  speaker_.run_due_steps();
  if (termination_signal() != 0) return;
  // What the last pumps took in (an interruption key, say) has not been looked at since:
  // the terminal would not wake the wait for it again. Nor would it for keys typed ahead
  // of raw mode, which the session has already read.
  if (std::exchange(took_input_, false) || session_.holds_type_ahead()) return;
  // Keys of a burst wait behind an interruption key; the terminal will not announce them.
  if (keys_.can_deliver()) return;
  pollfd fds[2] = {{pipe_.read_end(), POLLIN, 0}, {session_.fd(), POLLIN, 0}};
  const nfds_t count = session_.is_taken() ? 2 : 1;
  std::optional<Clock::time_point> until = speaker_.next_due_step();
  if (const auto heard = speaker_.heard_at()) until = until ? std::min(*until, *heard) : *heard;
  // Woken just after the Esc is decided, so that the pump then finds it due.
  if (const std::optional<Clock::time_point> decided = decoder_.decided_at()) {
    const Clock::time_point esc_decided = *decided + 1ms;
    until = until ? std::min(*until, esc_decided) : esc_decided;
  }
  if (raw_refused_since_) {
    const Clock::time_point retry = Clock::now() + kRawModeRetry;
    until = until ? std::min(*until, retry) : retry;
  }
  timespec left{};
  if (until) {
    const auto ns = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(*until - Clock::now()).count());
    left.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    left.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  ::ppoll(fds, count, until ? &left : nullptr, nullptr);
  last_look_ = Clock::now();
  if (fds[0].revents & POLLIN) pipe_.drain();
  terminal_ready_ = fds[1].revents != 0;
  speaker_.run_due_steps();
}

int TerminalConsole::termination_signal() const {
  const int signo = pending_termination();
  return signo != 0 ? signo : hang_up_signal_;
}

void TerminalConsole::give_back(bool for_child) {
  streams_.flush_stdout();
  present();
  if (for_child) streams_.give_back_read_ahead();
  hand_back(for_child);
}

std::optional<platform::CursorReport> TerminalConsole::take_back() {
  take_over(true);
  teletype_ = true;
  // A terminal revoked while the child ran (vhangup, or made the controlling terminal of
  // another session) can't be taken again: a hang-up, as in every other state. Left so,
  // the next wait would watch the signal pipe alone, for good.
  if (session_.is_open() && (!session_.is_taken() || !is_our_terminal(session_.fd()))) {
    hang_up_signal_ = SIGHUP;
    return std::nullopt;
  }
  // A terminal without cursor addressing has no cursor report either.
  if (!session_.is_taken() || renderer_.line_terminal()) return std::nullopt;
  cursor_report_.reset();
  kitty_left_.reset();
  alternate_screen_.reset();
  // Asked also when the program is to end now: the ending puts the cursor where the child
  // left it and the kitty flags as found, so that the shell's prompt comes there.
  if (answering_ != Answering::never) {
    decoder_.expect_cursor_report();
    taking_back_ = true;
    // The kitty flags too: a child may have left its own pushed.
    ask((kitty_ ? std::string(kKittyQuery) : std::string()) + std::string(kAlternateScreenQuery) +
        capabilities_.cursor_position_query);
    read_terminal_until(
        Clock::now() + kCursorReportWait, [this] { return cursor_report_.has_value(); }, true);
    pop_kitty_flags_left();
    taking_back_ = false;
  }
  session_.write_all(child_leftovers_reset());
  if (keys_from_terminal_) {
    session_.switch_keypad_on(terminal::expand(capabilities_.keypad_transmit),
                              terminal::expand(capabilities_.keypad_local));
  }
  if (kitty_ && pending_termination() == 0) {
    session_.push_kitty_flags(terminal::KeyDecoder::kKittyFlags);
  }
  return cursor_report_;
}

// The kitty flags on top of the stack are what the child left: popped until the terminal's own
// are on top (a child that pushed its flags equal to those leaves that many more below, which
// no answer tells apart).
void TerminalConsole::pop_kitty_flags_left() {
  for (int popped = 0; kitty_left_ && *kitty_left_ != kitty_found_flags_ &&
                       popped < kKittyStackDepth && !session_.hung_up();
       ++popped) {
    kitty_left_.reset();
    session_.write_all(kKittyPop);
    ask(std::string(kKittyQuery));
    read_terminal_until(
        Clock::now() + kCursorReportWait, [this] { return kitty_left_.has_value(); }, true);
  }
}

// The alternate screen first: ?1049l moves the cursor, which the rest puts back where the
// child left it. Switching origin mode off and the scroll region's reset move it home too.
std::string TerminalConsole::child_leftovers_reset() const {
  std::string reset;
  if (!alternate_screen_) {
    // A terminal that does not say: the form that keeps the main screen everywhere.
    reset += "\x1b[?1049l";
  } else if (*alternate_screen_ != 0) {
    reset += "\x1b[?" + std::to_string(*alternate_screen_) + "l";
  }
  reset += kChildLeftovers;
  reset += terminal::expand(capabilities_.keypad_local);
  reset += renderer_.teletype_start();
  if (cursor_report_) {
    reset += terminal::expand(capabilities_.cursor_address, cursor_report_->row - 1,
                              cursor_report_->column - 1);
  }
  return reset;
}

// After a child the kitty flags wait for the answer that tells what the child left.
int TerminalConsole::take_over(bool after_child) {
  if (const int refused = session_.take(); refused != 0) return refused;
  // Before anything is asked or drawn: kitty keeps the flags of each screen apart.
  if (alternate_screen_wanted_ && !renderer_.line_terminal()) {
    session_.switch_alternate_screen_on(terminal::expand(capabilities_.enter_alternate_screen),
                                        terminal::expand(capabilities_.leave_alternate_screen),
                                        capabilities_.alternate_scroll);
  }
  // Keys typed ahead of raw mode are in the session already; what comes later, poll tells.
  terminal_ready_ = false;
  last_look_ = Clock::now();
  resized();
  if (!session_.is_taken()) return 0;
  // Keys read from redirected input need no keyboard protocol, and a terminal without
  // cursor addressing is not asked anything.
  if (!keys_from_terminal_ || renderer_.line_terminal()) return 0;
  if (!asked_first_) {
    asked_first_ = true;
    session_.switch_keypad_on(terminal::expand(capabilities_.keypad_transmit),
                              terminal::expand(capabilities_.keypad_local));
    ask(std::string(kKittyQuery) + std::string(kMetaQuery));
    return 0;
  }
  // What the terminal answered the first time holds for the whole run.
  if (meta_escape_) session_.switch_meta_escape_on();
  // After a child both go on once its leftovers are reset.
  if (after_child) return 0;
  session_.switch_keypad_on(terminal::expand(capabilities_.keypad_transmit),
                            terminal::expand(capabilities_.keypad_local));
  if (kitty_) session_.push_kitty_flags(terminal::KeyDecoder::kKittyFlags);
  return 0;
}

void TerminalConsole::ask(const std::string& query) {
  session_.write_all(query + std::string(kAttributesQuery));
  ++answers_due_;
  last_query_ = Clock::now();
}

// Answers that come after the terminal is given back would be read by whoever has it next,
// the shell (which runs them as a command) or a child, so they are waited for and dropped.
// Keys that come with them go where keys go.
void TerminalConsole::hand_back(bool for_child) {
  draining_ = true;
  read_terminal_until(last_query_ + kAnswerWait, [this] { return answers_due_ == 0; });
  draining_ = false;
  // What has not come by now is given up; a terminal that never answered is not asked again.
  if (answers_due_ > 0 && answering_ == Answering::unknown && pending_termination() == 0 &&
      !session_.hung_up()) {
    answering_ = Answering::never;
  }
  answers_due_ = 0;
  // Text written as a teletype stays where it stands: the renderer drew nothing to undo.
  // At an ending it goes back as after a frame, apart from the cursor's place.
  std::string restore;
  if (!teletype_) {
    restore = renderer_.release(video_, !for_child);
  } else if (!for_child && !renderer_.line_terminal()) {
    restore = renderer_.teletype_end();
    teletype_cursor_hidden_ = false;
  } else if (std::exchange(teletype_cursor_hidden_, false)) {
    restore = terminal::expand(capabilities_.show_cursor);
  }
  session_.give_back(restore);
}

// Takes in what the terminal sends until `done` holds, the terminal hangs up, `deadline`
// passes or a signal asks the program to end at once.
template <class Done>
void TerminalConsole::read_terminal_until(Clock::time_point deadline, Done done,
                                          bool through_signals) {
  while (!done() && !session_.hung_up() && (through_signals || pending_termination() == 0)) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd in{session_.fd(), POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(left.count())) > 0) decode(session_.read_available());
  }
}

void TerminalConsole::act_on_signals() {
  const SignalState signals = take_signals();
  if (signals.resized) resized();
  if (signals.stop) stop_until_continued();
  if (signals.continued || raw_refused_since_) take_raw_mode_again();
  // SIGINT sent to the process is the Break key.
  if (signals.interrupt) took_input_ = true;
  if (signals.interrupt) {
    keys_.arrive(pc::KeyEvent{.id = pc::KeyId::scroll_lock, .ctrl = true});
    keys_.deliver();
  }
}

// After a stop the settings are the shell's: raw mode again, the terminal's or the one a
// refusal left it without.
void TerminalConsole::take_raw_mode_again() {
  if (session_.is_taken()) {
    note_raw_mode(session_.take_again());
  } else if (raw_refused_since_) {
    note_raw_mode(take_over(false));
  }
}

// A refusal is tried again at every wake-up until the terminal takes raw mode; one that lasts
// ends the program in its "Internal error", in the settings found, which the report and the
// return-to-system wait then use as they are.
void TerminalConsole::note_raw_mode(int refused) {
  if (refused == 0) {
    raw_refused_since_.reset();
    return;
  }
  const Clock::time_point now = Clock::now();
  if (!raw_refused_since_) raw_refused_since_ = now;
  if (now - *raw_refused_since_ < kRawModeRefusalBound) return;
  raw_refused_since_.reset();
  session_.keep_found_settings();
  throw std::system_error(refused, std::generic_category(), "the terminal's raw mode");
}

// Gives the terminal back for the time the process is stopped, and redraws on continue.
void TerminalConsole::stop_until_continued() {
  const bool was_taken = session_.is_taken();
  if (was_taken) give_back(false);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  install_signal_handlers(pipe_);
  if (was_taken) note_raw_mode(take_over(false));
}

void TerminalConsole::decode(const std::string& bytes) {
  if (bytes.empty()) return;
  took_input_ = true;
  decoded_.clear();
  decoder_.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                Clock::now(), decoded_);
  dispatch();
}

// The terminal's answers are taken at once; the keys go to the keyboard buffer in turn.
void TerminalConsole::dispatch() {
  for (const terminal::Decoded& item : decoded_) {
    if (const auto* key = std::get_if<pc::KeyEvent>(&item)) {
      keys_.arrive(*key);
    } else if (const auto* report = std::get_if<platform::CursorReport>(&item)) {
      cursor_report_ = *report;
    } else if (std::holds_alternative<terminal::DeviceAttributesReport>(item)) {
      if (answers_due_ > 0) --answers_due_;
      answering_ = Answering::yes;
    } else if (const auto* flags = std::get_if<terminal::KittyFlagsReport>(&item)) {
      take_kitty_flags(flags->flags);
    } else if (const auto* mode = std::get_if<terminal::ModeReport>(&item)) {
      if (mode->mode == kMetaSendsEscape && mode->value == kModeReset && !meta_escape_) {
        meta_escape_ = true;
        if (!draining_) session_.switch_meta_escape_on();
      }
      const bool on = mode->value == kModeSet || mode->value == kModePermanentlySet;
      if (taking_back_ &&
          (mode->mode == kAlternateScreen || mode->mode == kAlternateScreenCleared)) {
        // 0 while it is known to be off; the mode that is on otherwise.
        if (!alternate_screen_ || *alternate_screen_ == 0) alternate_screen_ = on ? mode->mode : 0;
      }
    }
  }
  keys_.deliver();
}

// The first answer is the terminal's own flags; one after a child that differs is what the
// child left pushed, and the terminal's own are set again before ours go on top. Nothing is
// switched on while the terminal is being given back: it would only be switched off again.
void TerminalConsole::take_kitty_flags(int flags) {
  if (session_.kitty_flags_pushed()) return;
  if (kitty_ && taking_back_) {
    kitty_left_ = flags;
    return;
  }
  if (!kitty_) {
    kitty_ = true;
    kitty_found_flags_ = flags;
  } else if (flags != kitty_found_flags_ && !draining_) {
    session_.set_kitty_flags(kitty_found_flags_);
  }
  if (!draining_) session_.push_kitty_flags(terminal::KeyDecoder::kKittyFlags);
}

}  // namespace gd::posix
