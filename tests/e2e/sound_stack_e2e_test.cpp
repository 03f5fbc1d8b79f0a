// The sound stack at its worst, under the real program: configuration files that are no
// files (a FIFO, a device, a huge one), a sound device that blocks in open, in write or in
// close for ever, one that talks on standard error, one that leaves a descriptor open. None of
// them may hold the screen, an ending or a hand-over, nor reach the terminal or a team
// program. The devices are a test plug-in of the sound library, loaded from a configuration
// the test writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// What an ending or a hand-over may take beyond the same one without sound.
constexpr auto kEndingAllowance = 100ms;
// How far the wrong-entry screen may come from its time without sound.
constexpr auto kScreenAllowance = 20ms;

double ms_of(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class SoundStackE2E : public testing::Test {
 protected:
  void SetUp() override {
    binary = program_under_test();
    if (binary.empty()) GTEST_SKIP() << "GAMEDAYS_BINARY names no program to run";
    std::string pattern = (fs::temp_directory_path() / "gamedays-sound-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::create_directory(dir / "home");
    // Stands in for the command interpreter: it says a word on standard error and writes
    // down the descriptors it was given (ls's own, on its listing, aside).
    interpreter = dir / "interpreter";
    write_file(interpreter, "#!/bin/sh\necho CHILD SPEAKS >&2\nexec ls -l /proc/self/fd > \"" +
                                (dir / "descriptors").string() + "\"\n");
    fs::permissions(interpreter, fs::perms::owner_all);
  }
  void TearDown() override {
    term_.reset();
    if (dir.empty()) return;
    // Sanitizer reports of every run, the team programs' included.
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().starts_with("san.")) {
        ADD_FAILURE() << read_file(entry.path());
      }
    }
    fs::remove_all(dir);
  }

  // A configuration of the sound library whose default device is the test plug-in with
  // `settings`, or `definition` as it stands.
  std::string device(const std::string& settings) {
    return configuration("pcm_type.gamedays_test { lib \"" GAMEDAYS_ALSA_TEST_PLUGIN "\" }\n"
                         "pcm.!default { type gamedays_test " +
                         settings + " }\n");
  }
  std::string configuration(const std::string& definition) {
    const fs::path path = dir / ("asound" + std::to_string(++configurations) + ".conf");
    write_file(path, definition);
    return "ALSA_CONFIG_PATH=" + path.string();
  }
  // A run without sound: no configuration file to be had.
  std::string no_sound() const { return "ALSA_CONFIG_PATH=" + (dir / "none.conf").string(); }

  void start(const std::vector<std::string>& extra) {
    Options options;
    // The first entry of a name counts: `extra` before the defaults.
    options.env = extra;
    options.env.push_back("HOME=" + (dir / "home").string());
    options.env.push_back("COMSPEC=" + interpreter.string());
    // Into files: standard error may be quiet while the device is open.
    options.env.push_back("ASAN_OPTIONS=log_path=" + (dir / "san").string());
    options.env.push_back("UBSAN_OPTIONS=print_stacktrace=1:log_path=" + (dir / "san").string());
    // ThreadSanitizer would wait a second at the exit for a thread left in the device.
    options.env.push_back("TSAN_OPTIONS=atexit_sleep_ms=0:log_path=" + (dir / "san").string());
    for (const std::string& entry : plain_environment()) options.env.push_back(entry);
    term_ = std::make_unique<TerminalHarness>(binary, options);
  }
  TerminalHarness& term() { return *term_; }

  bool menu_prompt() const {
    return term_->row_text(24).find("Select the team number") != std::string::npos &&
           term_->row_text(22).find("Texas Rangers") != std::string::npos;
  }
  void reach_prompt() {
    ASSERT_TRUE(term().wait_for_text(23, "Press any key to start.", kTimeout)) << term().dump();
    term().send(" ");
    ASSERT_TRUE(term().wait_for([&] { return menu_prompt(); }, kTimeout)) << term().dump();
  }
  // From Enter to the wrong-entry screen; a key then takes the menu back.
  Clock::duration wrong_entry() {
    const auto entered = Clock::now();
    term().send("0\r");
    EXPECT_TRUE(term().wait_for_text(10, "W R O N G", kTimeout)) << term().dump();
    const auto shown = Clock::now() - entered;
    term().send("x");
    EXPECT_TRUE(term().wait_for([&] { return menu_prompt(); }, kTimeout)) << term().dump();
    return shown;
  }
  // A tone (which opens the device), then a team program and back: the time from Enter
  // until the team program has run.
  Clock::duration tone_then_hand_over() {
    term().send("26.5\r");
    EXPECT_TRUE(term().wait_for_text(23, "26.5", kTimeout)) << term().dump();
    term().wait_for([] { return false; }, 200ms);  // the tone has sounded
    std::error_code ignored;
    fs::remove(dir / "descriptors", ignored);
    term().clear_output_log();
    const auto entered = Clock::now();
    term().send("1\r");
    EXPECT_TRUE(term().wait_for(
        [&] { return term().output().find("CHILD SPEAKS") != std::string::npos; }, kTimeout))
        << term().dump();
    const auto ran = Clock::now() - entered;
    // The menu's screen after the child can come in the same read as the child's line, so
    // what is looked for is anything past that line.
    EXPECT_TRUE(term().wait_for(
        [&] {
          const std::string& output = term().output();
          const std::size_t line_end = output.find('\n', output.find("CHILD SPEAKS"));
          return line_end != std::string::npos && line_end + 1 < output.size() && menu_prompt();
        },
        kTimeout))
        << term().dump();
    return ran;
  }
  // The time from `act` until the program has ended with `code`, the terminal as found.
  Clock::duration ending(const std::function<void()>& act, int code) {
    const auto acted = Clock::now();
    act();
    const auto ended = term().wait_exit(kTimeout);
    const auto took = Clock::now() - acted;
    EXPECT_EQ(ended, std::optional<int>(code)) << term().dump();
    EXPECT_EQ(term().termios_now(), term().initial_termios());
    return took;
  }
  Clock::duration ending_by_27() {
    return ending([&] { term().send("27\r"); }, 0);
  }
  // A signal while the tones sound.
  Clock::duration ending_by_signal(int signo) {
    term().send("0\r");
    EXPECT_TRUE(term().wait_for_text(10, "W R O N G", kTimeout)) << term().dump();
    return ending([&] { term().signal(signo); }, 128 + signo);
  }

  std::string binary;
  fs::path dir;
  fs::path interpreter;
  int configurations = 0;

 private:
  std::unique_ptr<TerminalHarness> term_;
};

// Configuration files the library would wait on or read for ever: the tone clock goes on
// without it, on time, and the program ends at once.
TEST_F(SoundStackE2E, ConfigurationsThatAreNoPlainFilesLeaveTheClockSilent) {
  const fs::path home = dir / "home";
  const fs::path fifo = dir / "fifo.conf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = dir / "huge.conf";
  { std::ofstream(huge) << "# a comment\n"; }
  fs::resize_file(huge, std::uintmax_t{300} << 20);  // a hole: no disk
  struct Case {
    const char* what;
    std::function<std::vector<std::string>()> prepare;
  };
  const Case cases[] = {
      {"~/.asoundrc a FIFO",
       [&] {
         fs::create_symlink(fifo, home / ".asoundrc");
         return std::vector<std::string>{};
       }},
      {"~/.asoundrc a link to /dev/zero",
       [&] {
         fs::create_symlink("/dev/zero", home / ".asoundrc");
         return std::vector<std::string>{};
       }},
      {"~/.asoundrc of 300 MB",
       [&] {
         fs::create_symlink(huge, home / ".asoundrc");
         return std::vector<std::string>{};
       }},
      {"ALSA_CONFIG_PATH a FIFO after a plain file",
       [&] { return std::vector<std::string>{device("") + ":" + fifo.string()}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove(home / ".asoundrc", ignored);
    start(c.prepare());
    reach_prompt();
    const auto shown = wrong_entry();
    EXPECT_LT(shown, 1s) << ms_of(shown) << " ms";
    const auto ended = ending_by_27();
    EXPECT_LT(ended, 1s) << ms_of(ended) << " ms";
  }
}

// A device that blocks for ever in open, in write (the test plug-in, or the library's own
// file plug-in into a FIFO nobody reads) or in close: the wrong-entry screen comes at its time
// without sound, a hand-over and the endings take no longer than without sound, and the
// terminal is as found. Each figure is set beside the same one of a run without sound.
TEST_F(SoundStackE2E, ADeviceThatBlocksHoldsNeitherTheScreenNorAnEndingNorAHandOver) {
  const fs::path fifo = dir / "unread.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Figures {
    Clock::duration screen;     // the first wrong entry
    Clock::duration hand_over;  // from Enter until the team program speaks
    Clock::duration screen_after;
    Clock::duration by_sigterm;
    Clock::duration by_sighup;
    Clock::duration by_27;
  };
  const auto measure = [&](const std::vector<std::string>& sound) {
    Figures figures{};
    start(sound);
    reach_prompt();
    figures.screen = wrong_entry();
    figures.hand_over = tone_then_hand_over();
    figures.screen_after = wrong_entry();
    figures.by_sigterm = ending_by_signal(SIGTERM);
    start(sound);
    reach_prompt();
    figures.by_sighup = ending_by_signal(SIGHUP);
    start(sound);
    reach_prompt();
    wrong_entry();
    figures.by_27 = ending_by_27();
    return figures;
  };
  struct Case {
    const char* what;
    std::vector<std::string> sound;
    // A device that works until it closes is given its samples, and its steps run, ahead of
    // real time: its first screen may come sooner.
    bool first_screen_on_time;
  };
  const Case cases[] = {
      {"blocks in open", {device("block \"open\" block_ms -1")}, true},
      {"blocks in write", {device("block \"write\" block_ms -1")}, true},
      {"the file plug-in into a FIFO nobody reads",
       {configuration("pcm.!default { type file slave.pcm \"null\" file \"" + fifo.string() +
                      "\" format \"raw\" }\n")},
       true},
      {"blocks in close", {device("block \"close\" block_ms -1")}, false},
      // The exit's own clean-up would wait for the loader's lock.
      {"blocks while it is loaded", {device(""), "GAMEDAYS_TEST_PLUGIN_LOAD=block"}, true},
  };
  const auto near = [](Clock::duration figure, Clock::duration peer) {
    return figure < peer + kScreenAllowance && figure > peer - kScreenAllowance;
  };
  // A machine busy elsewhere may stretch one run and not its peer: a case whose figures miss
  // is measured again, with its peer, and fails when it misses three times.
  constexpr int kAttempts = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool on_time = false;
    for (int attempt = 1; attempt <= kAttempts && !on_time; ++attempt) {
      const Figures peer = measure({no_sound()});
      const Figures figures = measure(c.sound);
      std::printf("%s: screen %.1f (%.1f without sound), hand-over %.1f (%.1f), screen after %.1f "
                  "(%.1f), SIGTERM %.1f (%.1f), SIGHUP %.1f (%.1f), 27 %.1f (%.1f) ms\n",
                  c.what, ms_of(figures.screen), ms_of(peer.screen), ms_of(figures.hand_over),
                  ms_of(peer.hand_over), ms_of(figures.screen_after), ms_of(peer.screen_after),
                  ms_of(figures.by_sigterm), ms_of(peer.by_sigterm), ms_of(figures.by_sighup),
                  ms_of(peer.by_sighup), ms_of(figures.by_27), ms_of(peer.by_27));
      on_time = (c.first_screen_on_time ? near(figures.screen, peer.screen)
                                        : figures.screen < peer.screen + kScreenAllowance) &&
                near(figures.screen_after, peer.screen_after) &&
                figures.hand_over < peer.hand_over + kEndingAllowance &&
                figures.by_sigterm < peer.by_sigterm + kEndingAllowance &&
                figures.by_sighup < peer.by_sighup + kEndingAllowance &&
                figures.by_27 < peer.by_27 + kEndingAllowance;
    }
    EXPECT_TRUE(on_time) << "the screens within " << ms_of(kScreenAllowance)
                         << " ms, the hand-over and the endings within " << ms_of(kEndingAllowance)
                         << " ms of the run without sound";
  }
}

// What the device prints while it plays goes nowhere; what it leaves open reaches no team
// program, which finds the terminal on its standard error as the menu did.
TEST_F(SoundStackE2E, NothingOfTheDeviceReachesTheTerminalOrATeamProgram) {
  const struct Case {
    const char* what;
    const char* settings;
  } cases[] = {{"a device that talks and leaks", "chatter true leak true"},
               {"one that blocks in close", "chatter true leak true block \"close\" block_ms -1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start({device(c.settings)});
    reach_prompt();
    wrong_entry();
    wrong_entry();
    EXPECT_EQ(term().output().find("gamedays_test plug-in"), std::string::npos);
    tone_then_hand_over();
    // The child's line can end after the menu's first bytes are back; its listing is written
    // by then or very soon after.
    term().wait_for(
        [&] {
          std::error_code none;
          return fs::file_size(dir / "descriptors", none) > 0 && !none;
        },
        kTimeout);
    const std::string descriptors = read_file(dir / "descriptors");
    std::vector<std::string> numbers;
    std::istringstream lines(descriptors);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t arrow = line.find(" -> ");
      if (arrow == std::string::npos || line.compare(arrow + 4, 6, "/proc/") == 0) continue;
      numbers.push_back(
          line.substr(line.rfind(' ', arrow - 1) + 1, arrow - line.rfind(' ', arrow - 1) - 1));
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "2"})) << descriptors;
    EXPECT_EQ(term().output().find("gamedays_test plug-in"), std::string::npos);
    ending_by_27();
  }
}

}  // namespace
}  // namespace gd::e2e
