#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/pc/cp437.h"
#include "console/pc/key_buffer.h"
#include "console/platform/audio.h"
#include "console/posix/child_environment.h"
#include "console/posix/posix.h"
#include "console/posix/posix_terminal.h"
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_caps.h"

namespace gd::platform {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kTypeAhead = 65536;  // keys held in the keyboard buffer at most
constexpr std::size_t kOutputHeld = 8192;  // standard output held before it is written
constexpr std::size_t kReadAhead = 4096;   // standard input read at once where it can go back
constexpr std::string_view kPrinterEntry = "GAMEDAYS_PRINTER=";
constexpr std::string_view kDefaultPrinter = "GAMEDAYS.PRN";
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
constexpr std::string_view kMetaOn = "\x1b[?1036h";
constexpr int kMetaSendsEscape = 1036;
constexpr int kModeReset = 2;
// What a child may have left on that the screen relies on being off: origin mode, insert
// mode, mouse reporting (X10, normal, button, any motion; UTF-8, SGR and urxvt encodings),
// focus reports, the alternate screen (?1047, which unlike ?1049 moves no cursor).
constexpr std::string_view kChildLeftovers =
    "\x1b[?6l\x1b[4l\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l"
    "\x1b[?1015l\x1b[?1004l\x1b[?1047l";
// How long after its query an answer is still waited for before the terminal is given back:
// a slow link's answers come late, and any left on their way would be read by the shell. A
// terminal that has not answered the first query by then is asked nothing again, so a
// terminal that never answers costs this once at most, and only at a hand-over or an ending
// that comes this soon after the start.
constexpr std::chrono::milliseconds kAnswerWait{2500};
// After a child the menu goes on without the cursor's place once this has passed.
constexpr std::chrono::milliseconds kCursorReportWait{200};

// Whether `fd` is the controlling terminal itself: a terminal whose session is ours. (An
// open of /dev/tty stats as /dev/tty, not as the device behind it, so devices can't be
// compared.)
bool is_console(int fd, int tty_fd) {
  if (tty_fd < 0 || !isatty(fd)) return false;
  const pid_t session = tcgetsid(fd);
  return session >= 0 && session == getsid(0);
}

class PosixEnvironment final : public Environment {
 public:
  explicit PosixEnvironment(char** block) {
    for (char** entry = block; entry != nullptr && *entry != nullptr; ++entry) {
      entries_.emplace_back(*entry);
    }
  }
  const std::vector<std::string>& entries() const override { return entries_; }

  std::string value_of(std::string_view prefix) const {
    for (const std::string& entry : entries_) {
      if (entry.starts_with(prefix)) return entry.substr(prefix.size());
    }
    return {};
  }

 private:
  std::vector<std::string> entries_;
};

class PosixStreams final : public Streams {
 public:
  // `before_blocking` shows what is held for the screen when a read must wait for input.
  // An empty `printer_path` is the default printer file.
  PosixStreams(TerminalSession& session, const SelfPipe& signals, const std::string& printer_path,
               std::function<void()> before_blocking)
      : session_(session),
        signals_(signals),
        before_blocking_(std::move(before_blocking)),
        stdin_console_(is_console(STDIN_FILENO, session.fd())),
        stdout_console_(is_console(STDOUT_FILENO, session.fd())),
        read_size_(can_go_back(STDIN_FILENO) ? kReadAhead : 1),
        printer_path_(printer_path.empty() ? std::string(kDefaultPrinter) : printer_path),
        printer_is_default_(printer_path.empty()),
        stdout_terminal_(!stdout_console_ && isatty(STDOUT_FILENO)) {}
  ~PosixStreams() override {
    flush_stdout();
    if (printer_fd_ >= 0) ::close(printer_fd_);
  }

  bool stdin_is_console() const override { return stdin_console_; }
  bool stdout_is_console() const override { return stdout_console_; }

  std::optional<std::uint8_t> read_stdin() override {
    if (next_ == buffer_.size() && !refill()) return std::nullopt;
    return static_cast<std::uint8_t>(buffer_[next_++]);
  }

  // The output is written a byte at a time; it is held here until the program is about to
  // wait for anything (input, a key, a child) or ends, so that each byte costs no system call.
  // To a terminal that is not the console (a file or pipe takes the bytes as they are), the
  // bytes go as their glyphs: typed bytes and the environment's text come back as the screen
  // would show them, never as the terminal's control sequences.
  void write_stdout(std::string_view bytes) override {
    if (stdout_terminal_) {
      pending_output_.append(glyphs_for_terminal(bytes));
    } else {
      pending_output_.append(bytes);
    }
    if (pending_output_.size() >= kOutputHeld) flush_stdout();
  }

  void flush_stdout() {
    // Errors are ignored on purpose: a closed or full output must not end the program.
    // Standard output is the shell's own open file, so it keeps its blocking mode.
    write_waiting(STDOUT_FILENO, pending_output_, &signals_, PIPE_BUF);
    pending_output_.clear();
  }

  // A write that a terminating signal cut short is no printer failure: the program ends.
  int write_printer(std::string_view bytes) override {
    if (printer_fd_ < 0) {
      if (const int failure = open_printer(); failure != 0) return failure;
    }
    const WriteResult result = write_waiting(printer_fd_, bytes, &signals_);
    return result.end == WriteResult::End::failed ? result.error : 0;
  }

  void ring_bell() override {
    if (session_.is_open()) session_.write_all("\a");
  }

  // A child shares standard input with the menu: what was read ahead goes back to the file.
  void give_back_read_ahead() {
    const auto unread = static_cast<off_t>(buffer_.size() - next_);
    if (unread > 0 && lseek(STDIN_FILENO, -unread, SEEK_CUR) >= 0) {
      buffer_.clear();
      next_ = 0;
    }
  }

 private:
  // Standard input is read ahead only where what was read can be given back before a child
  // runs (a file); a pipe or a terminal is read one byte at a time, as the PC's system did,
  // so that the bytes the menu did not take are still there for the team program.
  static bool can_go_back(int fd) { return lseek(fd, 0, SEEK_CUR) >= 0; }

  bool refill() {
    flush_stdout();
    buffer_.resize(read_size_);
    next_ = 0;
    for (;;) {
      // A blocking read would be restarted after SIGTERM or SIGHUP and go on waiting for
      // input that may never come: the signal's byte on the self-pipe ends the wait instead.
      if (pending_termination() != 0) {
        buffer_.clear();
        return false;
      }
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.read_end(), POLLIN, 0}};
      int ready = ::poll(fds, 2, 0);
      if (ready == 0) {
        before_blocking_();
        ready = ::poll(fds, 2, -1);
      }
      if (ready < 0 && errno == EINTR) continue;
      if (ready > 0) {
        if (fds[1].revents & POLLIN) signals_.drain();
        if (fds[0].revents == 0) continue;
      }
      const ssize_t got = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
      if (got > 0) {
        buffer_.resize(static_cast<std::size_t>(got));
        return true;
      }
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      buffer_.clear();
      return false;
    }
  }

  // Opened without blocking, and kept so, so that a FIFO with no reader is a missing device
  // rather than a hang, and a reader that stops leaves the writes waiting in poll. The
  // default file is one that anyone who can write the current directory could have planted:
  // a link there (symbolic or hard) is refused, never written through. A printer named in
  // the environment is the user's own choice and may be a link or a device.
  int open_printer() {
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    printer_fd_ = ::open(printer_path_.c_str(), printer_is_default_ ? flags | O_NOFOLLOW : flags, 0644);
    if (printer_fd_ < 0) return printer_is_default_ && errno == ELOOP ? EACCES : errno;
    struct stat opened {};
    if (printer_is_default_ && fstat(printer_fd_, &opened) == 0 && S_ISREG(opened.st_mode) &&
        opened.st_nlink > 1) {
      ::close(printer_fd_);
      printer_fd_ = -1;
      return EACCES;
    }
    return 0;
  }

  TerminalSession& session_;
  const SelfPipe& signals_;
  std::function<void()> before_blocking_;
  const bool stdin_console_;
  const bool stdout_console_;
  const std::size_t read_size_;
  std::string printer_path_;
  bool printer_is_default_;
  const bool stdout_terminal_;
  int printer_fd_ = -1;
  std::string buffer_;
  std::size_t next_ = 0;
  std::string pending_output_;
};

class Posix final : public PosixPlatform,
                    public Display,
                    public Keyboard,
                    public Waker,
                    public Terminal,
                    public Processes {
 public:
  Posix(char** environment_block, KeySource keys)
      : environment_(environment_block),
        // Without a terminal nothing is drawn or decoded: its description need not be read.
        capabilities_(session_.is_open() ? capabilities_for(environment_.value_of("TERM="))
                                         : xterm_capabilities()),
        streams_(session_, pipe_, environment_.value_of(kPrinterEntry), [this] { present(); }),
        speaker_(make_speaker(environment_)),
        renderer_(capabilities_),
        decoder_(capabilities_.keys),
        keys_from_terminal_(keys == KeySource::terminal || streams_.stdin_is_console()) {
    session_.watch_signals(pipe_);
    install_signal_handlers(pipe_);
    take_over(false);
  }

  ~Posix() override {
    // Whatever is still taken goes back, also when the program ends by an exception.
    if (session_.is_taken()) {
      present();
      // The hook's owner may be gone by now; a key read while the answers are dropped is
      // dropped too.
      keys_.set_hook(nullptr);
      hand_back(false);
    }
  }

  Platform services() override {
    return Platform{*this, *this, *this, streams_, environment_, *this, *this, *speaker_};
  }
  std::string note_for_the_end() const override { return speaker_->note_for_the_end(); }

  // Display
  VideoMemory& video() override { return video_; }
  std::optional<Geometry> size() const override {
    const auto shown = session_.size();
    if (!shown) return session_.is_open() ? std::optional<Geometry>(Geometry{80, 25}) : std::nullopt;
    return Geometry{shown->first, shown->second};
  }
  void present() override {
    if (!session_.is_taken()) return;
    if (teletype_) {
      show_teletype_cursor(video_.cursor.visible);
      return;
    }
    const auto shown = session_.size();
    const Geometry terminal = shown ? Geometry{shown->first, shown->second} : video_.geometry();
    // A frame that did not get through leaves the terminal's picture unknown.
    if (!session_.write_all(renderer_.frame(video_, terminal))) renderer_.forget();
  }

  bool teletype() const override { return teletype_; }
  void write_teletype(std::string_view bytes) override {
    if (session_.is_taken()) session_.write_all(teletype_text(bytes));
  }
  bool shows_function_key_line() const override { return !renderer_.line_terminal(); }
  void end_teletype() override {
    teletype_ = false;
    teletype_cursor_hidden_ = false;
  }

  // Keyboard
  void set_hook(KeyHook* hook) override { keys_.set_hook(hook); }
  void pump() override {
    act_on_signals();
    // The rest of a burst that an interruption key held back goes on now, if the check ran.
    keys_.deliver();
    if (!session_.is_taken()) return;
    decode(session_.read_available());
    if (decoder_.pending() && Clock::now() - last_byte_ >= KeyDecoder::kEscTimeout) {
      decoded_.clear();
      decoder_.expire(decoded_);
      took_input_ = took_input_ || !decoded_.empty();
      dispatch();
    }
    if (session_.hung_up() && hang_up_signal_ == 0) hang_up_signal_ = SIGHUP;
  }
  std::optional<PcKey> peek_key() override { return keys_.peek(); }
  std::optional<PcKey> take_key() override { return keys_.take(); }
  void discard_keys() override { keys_.discard(); }
  void wait() override {
    streams_.flush_stdout();
    present();
    speaker_->run_due_steps();
    if (termination_signal() != 0) return;
    // What the last pumps took in (an interruption key, say) has not been looked at since:
    // the terminal would not wake the wait for it again. Nor would it for keys typed ahead
    // of raw mode, which the session has already read.
    if (std::exchange(took_input_, false) || session_.holds_type_ahead()) return;
    // Keys of a burst wait behind an interruption key; the terminal will not announce them.
    if (keys_.can_deliver()) return;
    pollfd fds[2] = {{pipe_.read_end(), POLLIN, 0}, {session_.fd(), POLLIN, 0}};
    const nfds_t count = session_.is_taken() ? 2 : 1;
    std::optional<Clock::time_point> until = speaker_->next_due_step();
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
    speaker_->idle();
    ::ppoll(fds, count, until ? &left : nullptr, nullptr);
    if (fds[0].revents & POLLIN) pipe_.drain();
    speaker_->run_due_steps();
  }
  int termination_signal() const override {
    const int signo = pending_termination();
    return signo != 0 ? signo : hang_up_signal_;
  }

  // Waker
  void wake() override { pipe_.wake(); }

  // Terminal
  void give_back(bool for_child) override {
    streams_.flush_stdout();
    present();
    if (for_child) streams_.give_back_read_ahead();
    hand_back(for_child);
  }
  std::optional<CursorReport> take_back() override {
    take_over(true);
    teletype_ = true;
    // A terminal revoked while the child ran (vhangup, or made the controlling terminal of
    // another session) can't be taken again: a hang-up, as in every other state. Left so,
    // the next wait would watch the signal pipe alone, for good.
    if (session_.is_open() && (!session_.is_taken() || !is_console(session_.fd(), session_.fd()))) {
      hang_up_signal_ = SIGHUP;
      return std::nullopt;
    }
    // A terminal without cursor addressing has no cursor report either.
    if (!session_.is_taken() || renderer_.line_terminal()) return std::nullopt;
    cursor_report_.reset();
    if (answering_ != Answering::never && pending_termination() == 0) {
      decoder_.expect_cursor_report();
      // The kitty flags too: a child may have left its own pushed.
      ask((kitty_ ? std::string(kKittyQuery) : std::string()) + capabilities_.cursor_position_query);
      read_terminal_until(Clock::now() + kCursorReportWait, [this] { return cursor_report_.has_value(); });
    }
    // Switching origin mode off moves the cursor home: it goes back where the child left it.
    std::string reset(kChildLeftovers);
    if (cursor_report_) {
      reset += expand(capabilities_.cursor_address, cursor_report_->row - 1, cursor_report_->column - 1);
    }
    session_.write_all(reset);
    return cursor_report_;
  }

  // Processes
  int run(const std::string& program, const std::vector<std::string>& arguments) override {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // The ignored ones too: an ignored signal would stay ignored across the exec.
    for (int signo : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTERM, SIGHUP, SIGWINCH, SIGCONT}) {
      sigaddset(&defaults, signo);
    }
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    ignore_interrupts(true);
    pid_t child = 0;
    const int failure = posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(),
                                    environ_block());
    posix_spawnattr_destroy(&attributes);
    if (failure == 0) {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
    ignore_interrupts(false);
    if (failure == 0) return 0;
    return failure == ENOMEM ? 8 : 2;
  }

 private:
  // The menu's own folder: where the team programs stand.
  static std::string program_folder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
  }

  // The environment is the one the process started with, so the child's is made once.
  char** environ_block() {
    if (!environ_pointers_.empty()) return environ_pointers_.data();
    child_entries_ = with_folder_on_path(environment_.entries(), program_folder());
    for (const std::string& entry : child_entries_) {
      environ_pointers_.push_back(const_cast<char*>(entry.c_str()));
    }
    environ_pointers_.push_back(nullptr);
    return environ_pointers_.data();
  }

  // After a child the kitty flags wait for the answer that tells what the child left.
  void take_over(bool after_child) {
    session_.take();
    if (!session_.is_taken()) return;
    renderer_.forget();
    // Keys read from redirected input need no keyboard protocol, and a terminal without
    // cursor addressing is not asked anything.
    if (!keys_from_terminal_ || renderer_.line_terminal()) return;
    if (!asked_first_) {
      asked_first_ = true;
      ask(std::string(kKittyQuery) + std::string(kMetaQuery));
      return;
    }
    // What the terminal answered the first time holds for the whole run.
    if (meta_escape_) switch_meta_escape_on();
    if (kitty_ && !after_child) push_kitty_flags();
  }

  void ask(const std::string& query) {
    session_.write_all(query + std::string(kAttributesQuery));
    ++answers_due_;
    last_query_ = Clock::now();
  }

  void push_kitty_flags() {
    session_.write_all("\x1b[>" + std::to_string(KeyDecoder::kKittyFlags) + "u");
    session_.set_kitty_keyboard(true);
  }

  void switch_meta_escape_on() {
    session_.write_all(kMetaOn);
    session_.set_meta_sends_escape(true);
  }

  // Answers that come after the terminal is given back would be read by whoever has it next,
  // the shell (which runs them as a command) or a child, so they are waited for and dropped.
  // Keys that come with them go where keys go.
  void hand_back(bool for_child) {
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
    std::string restore;
    if (!teletype_) {
      restore = renderer_.release(video_, !for_child);
    } else if (std::exchange(teletype_cursor_hidden_, false)) {
      restore = expand(capabilities_.show_cursor);
    }
    session_.give_back(restore);
  }

  // Takes in what the terminal sends until `done` holds, the terminal hangs up, `deadline`
  // passes or a signal asks the program to end at once.
  template <class Done>
  void read_terminal_until(Clock::time_point deadline, Done done) {
    while (!done() && !session_.hung_up() && pending_termination() == 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      pollfd in{session_.fd(), POLLIN, 0};
      ::poll(&in, 1, static_cast<int>(left.count()));
      decode(session_.read_available());
    }
  }

  // Text written as a teletype leaves the picture alone; only the cursor's visibility follows
  // the console's, so that it is hidden at a wait here as at every other.
  void show_teletype_cursor(bool visible) {
    if (teletype_cursor_hidden_ == !visible) return;
    session_.write_all(expand(visible ? capabilities_.show_cursor : capabilities_.hide_cursor));
    teletype_cursor_hidden_ = !visible;
  }

  void act_on_signals() {
    const SignalState signals = take_signals();
    if (signals.resized) renderer_.forget();
    if (signals.stop) stop_until_continued();
    // SIGINT sent to the process is the Break key.
    if (signals.interrupt) took_input_ = true;
    if (signals.interrupt) {
      keys_.arrive(KeyEvent{KeyId::scroll_lock, false, false, true, false, std::nullopt});
      keys_.deliver();
    }
  }

  // Gives the terminal back for the time the process is stopped, and redraws on continue.
  void stop_until_continued() {
    const bool was_taken = session_.is_taken();
    if (was_taken) give_back(false);
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    struct sigaction action {};
    sigaction(SIGCONT, nullptr, &action);
    install_signal_handlers(pipe_);
    if (was_taken) take_over(false);
  }

  void decode(const std::string& bytes) {
    if (bytes.empty()) return;
    took_input_ = true;
    last_byte_ = Clock::now();
    decoded_.clear();
    decoder_.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                  decoded_);
    dispatch();
  }

  // The terminal's answers are taken at once; the keys go to the keyboard buffer in turn.
  void dispatch() {
    for (const Decoded& item : decoded_) {
      if (const auto* key = std::get_if<KeyEvent>(&item)) {
        keys_.arrive(*key);
      } else if (const auto* report = std::get_if<CursorReport>(&item)) {
        cursor_report_ = *report;
      } else if (std::holds_alternative<DeviceAttributesReport>(item)) {
        if (answers_due_ > 0) --answers_due_;
        answering_ = Answering::yes;
      } else if (const auto* flags = std::get_if<KittyFlagsReport>(&item)) {
        take_kitty_flags(flags->flags);
      } else if (const auto* mode = std::get_if<ModeReport>(&item)) {
        if (mode->mode == kMetaSendsEscape && mode->value == kModeReset && !meta_escape_) {
          meta_escape_ = true;
          if (!draining_) switch_meta_escape_on();
        }
      }
    }
    keys_.deliver();
  }

  // The first answer is the terminal's own flags; one after a child that differs is what the
  // child left pushed, and the terminal's own are set again before ours go on top. Nothing is
  // switched on while the terminal is being given back: it would only be switched off again.
  void take_kitty_flags(int flags) {
    if (session_.kitty_keyboard()) return;
    if (!kitty_) {
      kitty_ = true;
      kitty_found_flags_ = flags;
    } else if (flags != kitty_found_flags_ && !draining_) {
      session_.write_all("\x1b[=" + std::to_string(kitty_found_flags_) + ";1u");
    }
    if (!draining_) push_kitty_flags();
  }

  PosixEnvironment environment_;
  TerminalSession session_;
  TerminalCapabilities capabilities_;
  SelfPipe pipe_;
  PosixStreams streams_;
  std::unique_ptr<Speaker> speaker_;
  VideoMemory video_;
  Renderer renderer_;
  KeyDecoder decoder_;
  std::vector<Decoded> decoded_;
  KeyBuffer keys_{kTypeAhead};
  Clock::time_point last_byte_{};
  std::optional<CursorReport> cursor_report_;
  int hang_up_signal_ = 0;
  bool took_input_ = false;  // since the last wait
  const bool keys_from_terminal_;
  int answers_due_ = 0;  // device attributes asked for and not yet answered
  Clock::time_point last_query_{};
  enum class Answering { unknown, yes, never };
  Answering answering_ = Answering::unknown;
  bool asked_first_ = false;
  bool kitty_ = false;  // the terminal speaks the kitty keyboard protocol
  int kitty_found_flags_ = 0;
  bool meta_escape_ = false;  // Alt is switched to ESC-prefixed while the program runs
  bool draining_ = false;
  bool teletype_ = true;
  bool teletype_cursor_hidden_ = false;
  std::vector<std::string> child_entries_;
  std::vector<char*> environ_pointers_;
};

}  // namespace

std::unique_ptr<PosixPlatform> make_posix_platform(char** environment_block, KeySource keys) {
  return std::make_unique<Posix>(environment_block, keys);
}

}  // namespace gd::platform
