#include "tests/e2e/terminal_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>

extern char** environ;

namespace gd::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Queries the program may send and who answers them. libvterm 0.1.4 answers, through its
// output callback, CSI 6n with CSI r;c R, CSI ?6n with CSI ? r;c R (the DEC form, checked
// against 0.1.4), CSI c with CSI ?1;2c, CSI >c and CSI 5n. It stays silent on CSI ? u (the
// kitty keyboard query) and CSI 18t, as xterm without those features would. So the harness
// only has to carry the emulator's answers back to the pty; it invents none of its own.

constexpr const char* kDefaultTerm = "TERM=xterm-256color";
constexpr std::chrono::milliseconds kWriteTimeout{3000};
// Once the child has been reaped, output it wrote last may still be on its way through the
// pty; read until the terminal reports hang-up, or until it has been quiet this long (a
// grandchild may keep the terminal open).
constexpr std::chrono::milliseconds kAfterExitQuiet{100};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// poll(2) wants whole milliseconds; round up so that a wait never ends early and spins.
int poll_ms(Clock::duration d) {
  if (d <= Clock::duration::zero()) return 0;
  auto m = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::min<long long>(m, 1 << 30));
}

std::string format_termios(const termios& t) {
  // The layout of coreutils' `stty -g`, so both can be compared as strings.
  char buf[16];
  std::string s;
  std::snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(t.c_iflag));
  s += buf;
  for (tcflag_t f : {t.c_oflag, t.c_cflag, t.c_lflag}) {
    std::snprintf(buf, sizeof buf, ":%lx", static_cast<unsigned long>(f));
    s += buf;
  }
  for (cc_t c : t.c_cc) {
    std::snprintf(buf, sizeof buf, ":%lx", static_cast<unsigned long>(c));
    s += buf;
  }
  return s;
}

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// In the child between fork and exec: report errno to the parent and give up. Only
// async-signal-safe calls here.
[[noreturn]] void child_fail(int err_fd) {
  int e = errno;
  ssize_t ignored = ::write(err_fd, &e, sizeof e);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

struct TerminalHarness::Impl {
  pid_t pid = -1;
  int master = -1;
  int pidfd = -1;  // -1 where pidfd_open is missing: then exits are noticed by short polls
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  int rows = 0;
  int cols = 0;
  bool cursor_visible = true;
  int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool hung_up = false;  // every holder of the pty's slave side has closed it
  std::optional<int> exit_code;
  std::string initial_termios;
  std::string output_log;
  std::string replies;  // the emulator's answers, waiting to be written to the pty
  std::chrono::milliseconds answer_delay{0};
  bool kitty = false;
  std::vector<int> kitty_stack{0};  // the flags in force last
  std::string kitty_sequence;       // an escape sequence seen in part
  termios initial_settings{};
  // Answers held back by `answer_delay`, with the time each is due, oldest first.
  std::deque<std::pair<Clock::time_point, std::string>> late_replies;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  // Also runs when the constructor throws half-way.
  ~Impl() {
    // Closing the master hangs up the terminal, which sends SIGHUP to its foreground
    // process group, so grandchildren that share the terminal go too.
    close_fd(master);
    if (!exit_code && pid > 0) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    close_fd(pidfd);
    if (vt) vterm_free(vt);
  }

  static void on_output(const char* s, size_t len, void* user) {
    static_cast<Impl*>(user)->replies.append(s, len);
  }

  static int on_settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = val->number;
    return 1;
  }

  // The emulator as `options` describe it: its size and how it answers.
  void make_emulator(const Options& options) {
    rows = options.rows;
    cols = options.cols;
    answer_delay = options.answer_delay;
    kitty = options.kitty_keyboard;
    vt = vterm_new(rows, cols);
    if (!vt) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Impl::on_output, this);
    screen = vterm_obtain_screen(vt);
    state = vterm_obtain_state(vt);
    static const VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = &Impl::on_settermprop,
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline = nullptr,
        .sb_popline = nullptr,
    };
    vterm_screen_enable_altscreen(screen, 1);
    // Callbacks before the reset: the reset itself reports the cursor's visibility and shape.
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }

  // Waits until the master can take bytes or the time runs out; reads output meanwhile.
  bool write_all(std::string_view bytes) {
    auto deadline = Clock::now() + kWriteTimeout;
    while (!bytes.empty()) {
      ssize_t n = ::write(master, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return false;  // EIO: the program has gone
      pollfd p{master, POLLOUT | POLLIN, 0};
      int r = ::poll(&p, 1, poll_ms(deadline - Clock::now()));
      if (r == 0) throw std::runtime_error("terminal harness: the pty takes no input");
      if (r > 0 && (p.revents & (POLLIN | POLLHUP))) read_available();
    }
    return true;
  }

  // CSI ? u, CSI > f u, CSI < n u, CSI = f ; mode u: libvterm ignores them.
  void act_on_kitty(std::string_view sequence) {
    if (sequence.size() < 4 || !sequence.starts_with("\x1b[") || sequence.back() != 'u') return;
    const char kind = sequence[2];
    const std::string numbers(sequence.substr(3, sequence.size() - 4));
    if (numbers.find_first_not_of("0123456789;") != std::string::npos) return;
    const int first = numbers.empty() ? -1 : std::atoi(numbers.c_str());
    const std::size_t semicolon = numbers.find(';');
    const int mode =
        semicolon == std::string::npos ? 1 : std::atoi(numbers.c_str() + semicolon + 1);
    constexpr std::size_t kDepth = 8;
    if (kind == '?' && numbers.empty()) {
      replies += "\x1b[?" + std::to_string(kitty_stack.back()) + "u";
    } else if (kind == '>') {
      kitty_stack.push_back(std::max(first, 0));
      if (kitty_stack.size() > kDepth + 1) kitty_stack.erase(kitty_stack.begin());
    } else if (kind == '<') {
      for (int n = std::max(first, 1); n > 0; --n) {
        if (kitty_stack.size() > 1) {
          kitty_stack.pop_back();
        } else {
          kitty_stack.back() = 0;
        }
      }
    } else if (kind == '=') {
      int& top = kitty_stack.back();
      const int flags = std::max(first, 0);
      top = mode == 2 ? (top | flags) : mode == 3 ? (top & ~flags) : flags;
    }
  }

  // Every byte goes to libvterm; the kitty sequences are acted on as each ends, so that an
  // answer comes where a terminal would give it, before the answers to what follows.
  void feed_kitty(const char* data, size_t len) {
    std::size_t sent = 0;
    for (std::size_t at = 0; at < len; ++at) {
      const char byte = data[at];
      if (byte == '\x1b') {
        kitty_sequence.assign(1, byte);
        continue;
      }
      if (kitty_sequence.empty()) continue;
      kitty_sequence += byte;
      // Not a CSI, or too long to be one of them: not looked at further.
      const bool given_up =
          (kitty_sequence.size() == 2 && byte != '[') || kitty_sequence.size() > 32;
      if (!given_up && kitty_sequence.size() > 2 && byte >= 0x40 && byte <= 0x7e) {
        vterm_input_write(vt, data + sent, at + 1 - sent);
        sent = at + 1;
        act_on_kitty(kitty_sequence);
        kitty_sequence.clear();
      } else if (given_up) {
        kitty_sequence.clear();
      }
    }
    vterm_input_write(vt, data + sent, len - sent);
  }

  void feed(const char* data, size_t len) {
    output_log.append(data, len);
    if (kitty) {
      feed_kitty(data, len);
    } else {
      vterm_input_write(vt, data, len);
    }
    if (replies.empty()) return;
    std::string pending;
    pending.swap(replies);
    if (answer_delay.count() > 0) {
      late_replies.emplace_back(Clock::now() + answer_delay, std::move(pending));
    } else {
      write_all(pending);
    }
  }

  void send_due_replies() {
    while (!late_replies.empty() && late_replies.front().first <= Clock::now()) {
      std::string due = std::move(late_replies.front().second);
      late_replies.pop_front();
      write_all(due);
    }
  }

  // `timeout`, cut short where a late answer falls due before it.
  Clock::duration until_next_reply(Clock::duration timeout) const {
    if (late_replies.empty()) return timeout;
    return std::clamp<Clock::duration>(late_replies.front().first - Clock::now(),
                                       Clock::duration::zero(), timeout);
  }

  // Reads what the pty holds now without blocking. True if any byte arrived.
  bool read_available() {
    bool got = false;
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) {
        got = true;
        feed(buf, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || errno == EIO) hung_up = true;  // Linux reports a closed slave as EIO
      return got;
    }
  }

  // Blocks up to `timeout` for output; true if any arrived.
  bool pump(Clock::duration timeout) {
    if (hung_up) return false;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      send_due_replies();
      pollfd p{master, POLLIN, 0};
      int r = ::poll(&p, 1, poll_ms(until_next_reply(deadline - Clock::now())));
      if (r > 0) return read_available();
      if (late_replies.empty() || Clock::now() >= deadline) return false;
    }
  }

  bool try_reap() {
    if (exit_code) return true;
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r != pid) return false;
    if (WIFEXITED(status))
      exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      exit_code = 128 + WTERMSIG(status);
    else
      exit_code = -1;
    close_fd(pidfd);
    return true;
  }

  void read_after_exit(Clock::time_point deadline) {
    while (!hung_up && Clock::now() < deadline) {
      auto quiet_end = std::min(deadline, Clock::now() + kAfterExitQuiet);
      if (!pump(quiet_end - Clock::now()) && !hung_up) return;
    }
  }
};

TerminalHarness::TerminalHarness(const std::string& program, Options options)
    : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.make_emulator(options);

  // Everything the child needs is built before the fork: after it, only exec-safe calls.
  std::vector<std::string> env = options.env;
  bool inherited = env.empty();
  if (inherited)
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  auto is_term = [](const std::string& kv) { return kv.rfind("TERM=", 0) == 0; };
  if (inherited) env.erase(std::remove_if(env.begin(), env.end(), is_term), env.end());
  if (std::none_of(env.begin(), env.end(), is_term)) env.emplace_back(kDefaultTerm);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (auto& a : options.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // go: the parent lets the child exec once it has recorded the initial termios.
  // err: the child's errno if exec fails; closed unread (close-on-exec) if exec succeeds.
  int go[2], err[2];
  if (::pipe2(go, O_CLOEXEC) != 0) fail("pipe2");
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(go[0]);
    ::close(go[1]);
    fail("pipe2");
  }

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(d.rows);
  ws.ws_col = static_cast<unsigned short>(d.cols);
  d.pid = ::forkpty(&d.master, nullptr, nullptr, &ws);
  if (d.pid < 0) {
    for (int fd : {go[0], go[1], err[0], err[1]}) ::close(fd);
    fail("forkpty");
  }
  if (d.pid == 0) {
    ::close(go[1]);
    ::close(err[0]);
    char c;
    while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
    }
    if (!options.stdin_file.empty()) {
      int fd = ::open(options.stdin_file.c_str(), O_RDONLY);
      if (fd < 0 || ::dup2(fd, 0) < 0) child_fail(err[1]);
      ::close(fd);
    }
    if (!options.stdout_file.empty()) {
      int fd = ::open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, 1) < 0) child_fail(err[1]);
      ::close(fd);
    }
    // Nor its descriptors (ctest's log, a build's job pipe): the program starts with the
    // three a shell gives it, so that a descriptor limit means what it says. Marked
    // close-on-exec rather than closed, so that `err` still reports a failed exec.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // The test runner's own signal setup must not leak into the program under test.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) ::sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvpe(argv[0], argv.data(), envp.data());
    child_fail(err[1]);
  }

  ::close(go[0]);
  ::close(err[1]);
  ::fcntl(d.master, F_SETFD, FD_CLOEXEC);
  ::fcntl(d.master, F_SETFL, ::fcntl(d.master, F_GETFL) | O_NONBLOCK);
  d.initial_termios = termios_now();
  if (::tcgetattr(d.master, &d.initial_settings) != 0) fail("tcgetattr");
#ifdef SYS_pidfd_open
  d.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, d.pid, 0));
  if (d.pidfd >= 0) ::fcntl(d.pidfd, F_SETFD, FD_CLOEXEC);
#endif

  char go_byte = 1;
  ssize_t ignored = ::write(go[1], &go_byte, 1);
  (void)ignored;
  ::close(go[1]);
  int child_errno = 0;
  ssize_t n;
  while ((n = ::read(err[0], &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {
  }
  ::close(err[0]);
  if (n == static_cast<ssize_t>(sizeof child_errno)) {
    int status;
    ::waitpid(d.pid, &status, 0);
    d.exit_code = 127;
    errno = child_errno;
    fail("cannot run " + program);
  }
}

TerminalHarness::~TerminalHarness() = default;

void TerminalHarness::send(std::string_view bytes) { impl_->write_all(bytes); }

bool TerminalHarness::wait_for(const std::function<bool()>& condition, ms timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (impl_->hung_up) return false;
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    impl_->pump(left);
  }
}

bool TerminalHarness::wait_for_text(int row, std::string_view text, ms timeout) {
  return wait_for([&] { return row_text(row).find(text) != std::string::npos; }, timeout);
}

void TerminalHarness::drain(ms quiet, ms timeout) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    auto until = std::min(deadline, Clock::now() + quiet);
    if (!impl_->pump(until - Clock::now())) return;
  }
}

std::string TerminalHarness::row_text(int row) const {
  const Impl& d = *impl_;
  std::string out;
  if (row < 1 || row > d.rows) return out;
  for (int col = 0; col < d.cols; ++col) {
    VTermScreenCell c{};
    vterm_screen_get_cell(d.screen, VTermPos{row - 1, col}, &c);
    if (c.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide glyph
    if (c.chars[0] == 0) {
      out += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
      append_utf8(out, static_cast<char32_t>(c.chars[i]));
  }
  return out;
}

std::string TerminalHarness::row_trimmed(int row) const {
  std::string s = row_text(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string TerminalHarness::dump() const {
  std::string out;
  char label[16];
  for (int r = 1; r <= impl_->rows; ++r) {
    std::snprintf(label, sizeof label, "%2d|", r);
    out += label;
    out += row_text(r);
    out += "|\n";
  }
  Cursor c = cursor();
  out += "cursor " + std::to_string(c.row) + "," + std::to_string(c.col) +
         (c.visible ? " visible" : " hidden") + " shape " + std::to_string(c.shape) + "\n";
  return out;
}

char32_t TerminalHarness::cell(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(impl_->screen, VTermPos{row - 1, col - 1}, &c);
  return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
}

int TerminalHarness::fg(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(impl_->screen, VTermPos{row - 1, col - 1}, &c);
  if (VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) return kDefaultColour;
  return VTERM_COLOR_IS_INDEXED(&c.fg) ? c.fg.indexed.idx : kRgbColour;
}

int TerminalHarness::bg(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(impl_->screen, VTermPos{row - 1, col - 1}, &c);
  if (VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) return kDefaultColour;
  return VTERM_COLOR_IS_INDEXED(&c.bg) ? c.bg.indexed.idx : kRgbColour;
}

TerminalHarness::Cursor TerminalHarness::cursor() const {
  VTermPos p{};
  vterm_state_get_cursorpos(impl_->state, &p);
  return Cursor{p.row + 1, p.col + 1, impl_->cursor_visible, impl_->cursor_shape};
}

int TerminalHarness::rows() const { return impl_->rows; }
int TerminalHarness::cols() const { return impl_->cols; }

std::optional<int> TerminalHarness::press_until_exit(std::string_view key, ms timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    send(key);
    const auto left = std::chrono::duration_cast<ms>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    if (auto code = wait_exit(std::min(left, ms(100)))) return code;
  }
}

std::optional<int> TerminalHarness::wait_exit(ms timeout) {
  Impl& d = *impl_;
  auto deadline = Clock::now() + timeout;
  while (!d.try_reap()) {
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return std::nullopt;
    pollfd p[2];
    nfds_t n = 0;
    if (!d.hung_up) p[n++] = pollfd{d.master, POLLIN, 0};
    if (d.pidfd >= 0) p[n++] = pollfd{d.pidfd, POLLIN, 0};
    // Without a pidfd the exit is only seen by asking again; 10 ms bounds the delay.
    auto slice = d.pidfd >= 0 ? left : std::min<Clock::duration>(left, ms(10));
    d.send_due_replies();
    int r = ::poll(p, n, poll_ms(d.until_next_reply(slice)));
    if (r > 0 && !d.hung_up && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) d.read_available();
  }
  d.read_after_exit(std::max(deadline, Clock::now() + kAfterExitQuiet));
  return d.exit_code;
}

void TerminalHarness::resize(int rows, int cols) {
  Impl& d = *impl_;
  // The emulator first, so that whatever the program draws for the new size lands on it.
  d.rows = rows;
  d.cols = cols;
  vterm_set_size(d.vt, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (::ioctl(d.master, TIOCSWINSZ, &ws) != 0) fail("TIOCSWINSZ");
}

void TerminalHarness::signal(int signo) {
  if (!impl_->exit_code) ::kill(impl_->pid, signo);
}

void TerminalHarness::tell_size(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (::ioctl(impl_->master, TIOCSWINSZ, &ws) != 0) fail("TIOCSWINSZ");
}

void TerminalHarness::set_initial_termios() {
  if (::tcsetattr(impl_->master, TCSANOW, &impl_->initial_settings) != 0) fail("tcsetattr");
}

std::string TerminalHarness::termios_now() const {
  // On Linux the termios calls on a pty master act on its slave, so this is what the
  // program sees, and it can still be read after the program has closed the slave.
  termios t{};
  if (::tcgetattr(impl_->master, &t) != 0) fail("tcgetattr");
  return format_termios(t);
}

const std::string& TerminalHarness::initial_termios() const { return impl_->initial_termios; }
const std::string& TerminalHarness::output() const { return impl_->output_log; }
void TerminalHarness::clear_output_log() { impl_->output_log.clear(); }
pid_t TerminalHarness::pid() const { return impl_->pid; }
std::vector<int> TerminalHarness::kitty_stack() const { return impl_->kitty_stack; }

std::size_t TerminalHarness::answers_on_their_way() const { return impl_->late_replies.size(); }

}  // namespace gd::e2e
