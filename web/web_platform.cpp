#include "web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/pc/key_buffer.h"
#include "console/terminal/key_decoder.h"
#include "teams/pages.h"
#include "teams/schedule.h"
#include "teams/viewer.h"
#include "web/psf_font.h"
#include "web/web_canvas.h"
#include "web/web_keys.h"
#include "web/web_speaker.h"

// The page's side is Module.gamedays, in page.js; the copies to and from the module's memory
// are made here.
EM_JS(void, gd_js_present,
      (const void* pixels, int width, int height, const char* text, int row, int column,
       int visible, int first, int last, int marked),
      {
        Module.gamedays.present(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height,
                                UTF8ToString(text), row, column, !!visible, first, last, marked);
      });
EM_JS(int, gd_js_next_key, (char* code, char* text, int size), {
  const key = Module.gamedays.nextKey();
  if (!key) return -1;
  stringToUTF8(key.code, code, size);
  stringToUTF8(key.key, text, size);
  return key.flags;
});
EM_ASYNC_JS(void, gd_js_wait, (double timeout_ms), { await Module.gamedays.wait(timeout_ms); });
EM_JS(double, gd_js_page_time, (), { return performance.now() / 1000; });
EM_JS(double, gd_js_audio_time, (), { return Module.gamedays.audioTime(); });
EM_JS(double, gd_js_lookahead, (), { return Module.gamedays.lookahead(); });
EM_JS(void, gd_js_set_pitch, (double at, double frequency, double step),
      { Module.gamedays.setPitch(at, frequency, step); });
EM_JS(void, gd_js_bell, (), { Module.gamedays.bell(); });
EM_JS(void, gd_js_print, (const char* text), { Module.gamedays.print(UTF8ToString(text)); });
EM_JS(int, gd_js_environment, (char* out, int size), {
  const text = Module.gamedays.environment();
  if (out) stringToUTF8(text, out, size);
  return lengthBytesUTF8(text);
});
// The font is fetched while the module loads; the first frame waits for it.
EM_ASYNC_JS(int, gd_js_font, (void* out, int size), {
  const bytes = await Module.gamedays.font();
  const count = Math.min(size, bytes.length);
  HEAPU8.set(bytes.subarray(0, count), out);
  return count;
});
EM_JS(void, gd_js_ended, (int code), { Module.gamedays.ended(code); });
EM_JS(void, gd_js_program, (const char* name), { Module.gamedays.program(UTF8ToString(name)); });
EM_JS(void, gd_js_teams, (const char* list), { Module.gamedays.teams(UTF8ToString(list)); });
EM_JS(int, gd_js_team_columns, (), { return Module.gamedays.teamColumns(); });

namespace gd::web {
namespace {

using pc::Geometry;
using pc::KeyEvent;
using pc::PcKey;
using pc::VideoMemory;
using platform::CursorReport;

constexpr std::size_t kTypeAhead = 65536;  // keys held in the keyboard buffer at most
constexpr int kLongestKeyCode = 64;
// The bits of the page's key flags.
constexpr int kShiftBit = 1, kCtrlBit = 2, kAltBit = 4, kCapsBit = 8, kNumBit = 16, kRepeatBit = 32,
              kReleaseBit = 64, kAltGraphBit = 128;
constexpr std::string_view kComspec = "COMSPEC=COMMAND.COM";
constexpr std::string_view kOptionOfOneCommand = "/C";

// The first row that begins black on light grey (the team pages' current game), for the
// reader; 0 when none does.
int marked_row(const VideoMemory& video) {
  const std::span<const pc::Cell> cells = video.cells();
  const Geometry screen = video.geometry();
  for (int row = 1; row <= screen.rows; ++row) {
    const auto first = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(screen.columns);
    if (first < cells.size() && cells[first].attribute == pc::kReverseAttribute) return row;
  }
  return 0;
}

// The canvas: paints the video memory when it changed since the last frame.
class Presenter {
 public:
  Presenter() {
    glyphs_.resize(kGlyphCount * kGlyphHeight);
    gd_js_font(glyphs_.data(), static_cast<int>(glyphs_.size()));
  }

  void present(const VideoMemory& video) {
    const std::span<const pc::Cell> cells = video.cells();
    if (shown_ && std::equal(cells.begin(), cells.end(), cells_.begin(), cells_.end()) &&
        video.cursor == cursor_ && video.geometry() == geometry_) {
      return;
    }
    const Geometry screen = video.geometry();
    const int width = screen.columns * kCellPixelsWide;
    const int height = screen.rows * kCellPixelsHigh;
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    paint_cells(video, glyphs_, pixels_);
    const std::string text = screen_text(video);
    const pc::HardwareCursor& cursor = video.cursor;
    gd_js_present(pixels_.data(), width, height, text.c_str(), cursor.row, cursor.column,
                  cursor.visible ? 1 : 0, cursor.shape.first, cursor.shape.last, marked_row(video));
    cells_.assign(cells.begin(), cells.end());
    cursor_ = cursor;
    geometry_ = screen;
    shown_ = true;
  }

  // Another screen was shown meanwhile: the next frame paints all.
  void forget() { shown_ = false; }

 private:
  std::vector<std::uint8_t> glyphs_;
  std::vector<std::uint32_t> pixels_;
  std::vector<pc::Cell> cells_;
  pc::HardwareCursor cursor_;
  Geometry geometry_;
  bool shown_ = false;
};

// The page's clocks and Web Audio, for the speaker.
class WebAudio final : public PageAudio {
 public:
  double page_time() const override { return gd_js_page_time(); }
  double audio_time() const override { return gd_js_audio_time(); }
  double lookahead() const override { return gd_js_lookahead(); }
  void set_pitch(double at, double frequency, std::int64_t step) override {
    gd_js_set_pitch(at, frequency, static_cast<double>(step));
  }
};

// The page's key events as the platform's key events, and the flow's sleep. The speaker's
// steps run when the flow waits, as the step clock would have run them meanwhile: between
// two waits the flow takes no time, as on the PC, so a tone queued right after another is
// queued before the first step takes the first.
class KeySource {
 public:
  explicit KeySource(PageSpeaker& speaker) : speaker_(speaker) {}

  // Every key that came since the last call, decoded.
  const std::vector<terminal::Decoded>& take_keys() {
    decoded_.clear();
    char code[kLongestKeyCode];
    char text[kLongestKeyCode];
    for (;;) {
      const int flags = gd_js_next_key(code, text, kLongestKeyCode);
      if (flags < 0) break;
      const BrowserKey key{code,
                           text,
                           (flags & kShiftBit) != 0,
                           (flags & kCtrlBit) != 0,
                           (flags & kAltBit) != 0,
                           (flags & kCapsBit) != 0,
                           (flags & kNumBit) != 0,
                           (flags & kReleaseBit) != 0  ? BrowserKey::Type::release
                           : (flags & kRepeatBit) != 0 ? BrowserKey::Type::repeat
                                                       : BrowserKey::Type::press,
                           (flags & kAltGraphBit) != 0};
      const std::string sequence = kitty_sequence_of(key);
      decoder_.feed(
          std::span(reinterpret_cast<const std::uint8_t*>(sequence.data()), sequence.size()),
          decoded_);
    }
    return decoded_;
  }

  // Runs the due steps, then sleeps until a key, the next steps or, with the speaker off, a
  // key alone, unless `awake` (or a step's wake-up) says something is to be looked at now.
  void wait(bool awake, bool& woken) {
    const std::function<bool()> is_woken = [&woken] { return woken; };
    speaker_.run_steps_until_woken(is_woken);
    if (awake || std::exchange(woken, false)) return;
    const auto sleep = speaker_.seconds_to_next_steps();
    gd_js_wait(sleep ? *sleep * 1000.0 : -1.0);
    speaker_.run_steps_until_woken(is_woken);
  }

 private:
  PageSpeaker& speaker_;
  terminal::KeyDecoder decoder_;
  std::vector<terminal::Decoded> decoded_;
};

// One program's view of the page: its own video memory, key hook and keyboard buffer. The
// menu has one; a team program gets its own while it runs, as a child has on the terminal.
class Session final : public platform::Display,
                      public platform::Keyboard,
                      public platform::Terminal {
 public:
  // The menu's screen is the PC's 80x25; a team program's is as wide as the page says (40
  // columns on a phone held upright), so that its pages take their narrow layout.
  enum class Width : std::uint8_t { pc, page };

  Session(Presenter& presenter, KeySource& keys, bool& woken, Width width = Width::pc)
      : presenter_(presenter), keys_(keys), woken_(woken), width_(width) {}

  // Display
  VideoMemory& video() override { return video_; }
  std::optional<Geometry> size() const override {
    if (width_ == Width::pc) return Geometry{};
    return Geometry{gd_js_team_columns(), Geometry{}.rows};
  }
  void present() override { presenter_.present(video_); }

  // The page has no screen of its own to keep: text goes into the cells from the first.
  bool teletype() const override { return false; }
  void write_teletype(std::string_view) override {}
  void end_teletype() override {}

  // Keyboard
  void set_hook(pc::KeyHook* hook) override { buffer_.set_hook(hook); }
  void pump() override {
    // The rest of a burst that an interruption key held back goes on now, if the check ran.
    buffer_.deliver();
    for (const terminal::Decoded& item : keys_.take_keys()) {
      if (const auto* key = std::get_if<KeyEvent>(&item)) {
        took_input_ = true;
        buffer_.arrive(*key);
      }
    }
    buffer_.deliver();
  }
  std::optional<PcKey> peek_key() override { return buffer_.peek(); }
  std::optional<PcKey> take_key() override { return buffer_.take(); }
  void discard_keys() override { buffer_.discard(); }
  void wait() override {
    present();
    // Keys the last pumps took in have not been looked at since, nor the keys of a burst held
    // back behind an interruption key: the page would not wake the wait for them again.
    keys_.wait(std::exchange(took_input_, false) || buffer_.can_deliver(), woken_);
  }
  // A page has no signals: closing it ends everything at once.
  int termination_signal() const override { return 0; }

  // Terminal
  void give_back(bool) override { present(); }
  std::optional<CursorReport> take_back() override {
    presenter_.forget();
    return std::exchange(child_left_cursor_, std::nullopt);
  }

  void set_child_left_cursor(CursorReport at) { child_left_cursor_ = at; }

 private:
  Presenter& presenter_;
  KeySource& keys_;
  bool& woken_;
  Width width_;
  VideoMemory video_;
  pc::KeyBuffer buffer_{kTypeAhead};
  bool took_input_ = false;
  std::optional<CursorReport> child_left_cursor_;
};

class WebEnvironment final : public platform::Environment {
 public:
  WebEnvironment() {
    entries_.emplace_back(kComspec);
    const int size = gd_js_environment(nullptr, 0);
    std::string block(static_cast<std::size_t>(size) + 1, '\0');
    gd_js_environment(block.data(), static_cast<int>(block.size()));
    block.resize(static_cast<std::size_t>(size));
    for (std::size_t start = 0; start < block.size();) {
      const std::size_t end = std::min(block.find('\n', start), block.size());
      if (end > start)
        entries_.push_back(cp437_of_utf8(std::string_view(block).substr(start, end - start)));
      start = end + 1;
    }
  }
  const std::vector<std::string>& entries() const override { return entries_; }

 private:
  std::vector<std::string> entries_;
};

class WebStreams final : public platform::Streams {
 public:
  bool stdin_is_console() const override { return true; }
  bool stdout_is_console() const override { return true; }
  std::optional<std::uint8_t> read_stdin() override { return std::nullopt; }
  // The console takes all output itself; nothing comes here.
  void write_stdout(std::string_view) override {}
  platform::DeviceFailure write_printer(std::string_view bytes) override {
    gd_js_print(printer_text(bytes).c_str());
    return platform::DeviceFailure::none;
  }
  void ring_bell() override { gd_js_bell(); }
};

// Tells the page while a team program's pages are shown, for the keys it offers on touch.
class ShownProgram {
 public:
  explicit ShownProgram(const std::string& name) { gd_js_program(name.c_str()); }
  ~ShownProgram() { gd_js_program(""); }
  ShownProgram(const ShownProgram&) = delete;
  ShownProgram& operator=(const ShownProgram&) = delete;
};

// Tells the page the teams in menu order, a line each: the program's name, a tab, the team's
// name; for the addresses that open a team and the title that names it.
void tell_teams() {
  std::string list;
  for (const teams::Team& team : teams::teams()) {
    list += team.program;
    list += '\t';
    list += team.name;
    list += '\n';
  }
  gd_js_teams(list.c_str());
}

class Web final : public WebPlatform, public platform::Waker, public platform::Processes {
 public:
  Web() : speaker_(audio_), keys_(speaker_), menu_(presenter_, keys_, woken_) { tell_teams(); }

  platform::Platform services() override {
    return platform::Platform{menu_, menu_, *this, streams_, environment_, menu_, *this, speaker_};
  }

  // The step handler runs on the flow's own thread here: a wake-up only tells the next wait
  // not to sleep.
  void wake() override { woken_ = true; }

  // The command interpreter of the page knows the team programs only; any other command is
  // not found, which ends the interpreter as usual.
  // The page's environment names its interpreter (COMSPEC); this one is never asked for.
  platform::CommandInterpreter own_interpreter() const override {
    return {std::string(kComspec.substr(kComspec.find('=') + 1)), std::string(kOptionOfOneCommand)};
  }
  int run(const std::string&, const std::vector<std::string>& arguments) override {
    if (arguments.size() != 2 || arguments[0] != kOptionOfOneCommand) return 0;
    const teams::Team* team = teams::find_team(arguments[1]);
    if (team == nullptr) return 0;
    Session child(presenter_, keys_, woken_, Session::Width::page);
    presenter_.forget();
    platform::Platform child_platform{child,        child, *this, streams_,
                                      environment_, child, *this, speaker_};
    {
      const ShownProgram shown(arguments[1]);
      teams::show_schedule(child_platform, *team);
    }
    menu_.set_child_left_cursor({child.video().cursor.row, child.video().cursor.column});
    return 0;
  }

 private:
  Presenter presenter_;
  WebAudio audio_;
  PageSpeaker speaker_;
  bool woken_ = false;
  KeySource keys_;
  Session menu_;
  WebStreams streams_;
  WebEnvironment environment_;
};

}  // namespace

std::unique_ptr<WebPlatform> make_web_platform() { return std::make_unique<Web>(); }

void report_end(int exit_code) { gd_js_ended(exit_code); }

}  // namespace gd::web
