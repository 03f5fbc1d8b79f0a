#include "console/posix/terminal_console.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <system_error>
#include <utility>

namespace gd::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kTypeAhead = 65536;  // keys held in the keyboard buffer at most
constexpr int kCursorReportTimeoutMs = 200;
// Every query ends with a request for the primary device attributes, which every terminal
// answers, and answers last: once that answer is in, nothing of the query is still on its way.
//   CSI ? 6 n   where the cursor is (after a child program)
//   CSI ? u     the kitty keyboard flags: none before the attributes means no kitty protocol
//   CSI c       the primary device attributes
constexpr std::string_view kCursorQuery = "\x1b[?6n\x1b[c";
constexpr std::string_view kKittyQuery = "\x1b[?u\x1b[c";
// How long after its query an answer is still waited for before the terminal is given back.
// A terminal that answers does so within a round trip; one that never does costs this once.
constexpr std::chrono::milliseconds kAnswerWait{1000};
// The terminal is read when the wait's poll says it has something. A flow busy for longer
// than this between waits reads it anyway, so that Break is seen while it works.
constexpr std::chrono::milliseconds kBusyLook{20};

}  // namespace

TerminalConsole::TerminalConsole(TerminalSession& session, const SelfPipe& signals,
                                 PosixStreams& streams, Speaker& speaker,
                                 const TerminalCapabilities& capabilities, KeySource keys)
    : session_(session),
      pipe_(signals),
      streams_(streams),
      speaker_(speaker),
      renderer_(capabilities),
      decoder_(capabilities.keys),
      keys_(kTypeAhead),
      keys_from_terminal_(keys == KeySource::terminal || streams.stdin_is_console()) {
  session_.watch_signals(pipe_);
  install_signal_handlers(pipe_);
  // A terminal that refuses raw mode at the start would leave the program blind: no key
  // read, nothing drawn. (Later, after a child, a refusal counts as a hang-up.)
  if (const int refused = take_over(); refused != 0) {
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

std::optional<Geometry> TerminalConsole::size() const {
  if (!shown_) return session_.is_open() ? std::optional<Geometry>(Geometry{80, 25}) : std::nullopt;
  return shown_;
}

void TerminalConsole::present() {
  if (take_resized()) resized();
  if (!session_.is_taken() || teletype_) return;
  session_.write_all(renderer_.frame(video_, shown_.value_or(video_.geometry())));
}

// The size is asked for when it may have changed (at a take-over, a SIGWINCH, a continue),
// not at every frame.
void TerminalConsole::resized() {
  const auto shown = session_.size();
  shown_ = shown ? std::optional<Geometry>(Geometry{shown->first, shown->second}) : std::nullopt;
  renderer_.forget();
}

void TerminalConsole::write_teletype(std::string_view bytes) {
  if (session_.is_taken()) session_.write_all(teletype_text(bytes));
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
  if (decoder_.pending() && Clock::now() - last_byte_ >= KeyDecoder::kEscTimeout) {
    decoded_.clear();
    decoder_.expire(decoded_);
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
  if (decoder_.pending()) {
    const Clock::time_point esc_decided = last_byte_ + KeyDecoder::kEscTimeout + 1ms;
    until = until ? std::min(*until, esc_decided) : esc_decided;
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

std::optional<CursorReport> TerminalConsole::take_back() {
  take_over();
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
  ask(kCursorQuery);
  read_terminal_until(Clock::now() + std::chrono::milliseconds(kCursorReportTimeoutMs),
                      [this] { return cursor_report_.has_value(); });
  return cursor_report_;
}

int TerminalConsole::take_over() {
  if (const int refused = session_.take(); refused != 0) return refused;
  // Keys typed ahead of raw mode are in the session already; what comes later, poll tells.
  terminal_ready_ = false;
  last_look_ = Clock::now();
  resized();
  if (!session_.is_taken()) return 0;
  // Keys read from redirected input need no keyboard protocol, and a terminal without
  // cursor addressing is not asked anything.
  if (keys_from_terminal_ && !renderer_.line_terminal()) ask(kKittyQuery);
  return 0;
}

void TerminalConsole::ask(std::string_view query) {
  session_.write_all(query);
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
  // Text written as a teletype stays where it stands: the renderer drew nothing to undo.
  session_.give_back(teletype_ ? std::string() : renderer_.release(video_, !for_child));
}

// Takes in what the terminal sends until `done` holds, the terminal hangs up or `deadline`
// passes.
template <class Done>
void TerminalConsole::read_terminal_until(Clock::time_point deadline, Done done) {
  while (!done() && !session_.hung_up()) {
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
  // SIGINT sent to the process is the Break key.
  if (signals.interrupt) took_input_ = true;
  if (signals.interrupt) {
    keys_.arrive(KeyEvent{.id = KeyId::scroll_lock, .ctrl = true});
    keys_.deliver();
  }
}

// Gives the terminal back for the time the process is stopped, and redraws on continue.
void TerminalConsole::stop_until_continued() {
  const bool was_taken = session_.is_taken();
  if (was_taken) give_back(false);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  struct sigaction action {};
  sigaction(SIGCONT, nullptr, &action);
  install_signal_handlers(pipe_);
  if (was_taken) take_over();
}

void TerminalConsole::decode(const std::string& bytes) {
  if (bytes.empty()) return;
  took_input_ = true;
  last_byte_ = Clock::now();
  decoded_.clear();
  decoder_.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                decoded_);
  dispatch();
}

// The terminal's answers are taken at once; the keys go to the keyboard buffer in turn.
void TerminalConsole::dispatch() {
  for (const Decoded& item : decoded_) {
    if (const auto* key = std::get_if<KeyEvent>(&item)) {
      keys_.arrive(*key);
    } else if (const auto* report = std::get_if<CursorReport>(&item)) {
      cursor_report_ = *report;
    } else if (std::holds_alternative<DeviceAttributesReport>(item)) {
      if (answers_due_ > 0) --answers_due_;
    } else if (std::holds_alternative<KittyFlagsReport>(item)) {
      // Not while the terminal is being given back: it would only be switched off again.
      if (!session_.kitty_keyboard() && !draining_) {
        session_.write_all("\x1b[>" + std::to_string(KeyDecoder::kKittyFlags) + "u");
        session_.set_kitty_keyboard(true);
      }
    }
  }
  keys_.deliver();
}

}  // namespace gd::platform
