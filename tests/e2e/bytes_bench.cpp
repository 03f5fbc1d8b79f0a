// Counts the bytes the program writes to the terminal for two screen changes: drawing the
// menu after the intro key, and the one-row scroll after an entry of 26.5. Each count runs
// from the key press until the screen shows the finished state, plus whatever the program
// still writes before it has been quiet for 200 ms (reported separately).
//
// usage: gamedays_bytes [path-to-gamedays]   (default: $GAMEDAYS_BINARY, then the build's own)
#include "app/menu.h"
#include "console/terminal/renderer.h"
#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#ifndef GAMEDAYS_DEFAULT_BINARY
#define GAMEDAYS_DEFAULT_BINARY ""
#endif

namespace {

using namespace std::chrono_literals;
using gd::e2e::kEntryColumn;
using gd::e2e::kPrompt;
using gd::e2e::Options;
using gd::e2e::TerminalHarness;

struct Count {
  size_t until_shown = 0;
  size_t until_quiet = 0;
};

// Sends `keys`, waits for `shown`, then for quiet; false if the screen never got there.
bool measure(TerminalHarness& t, const char* keys, const std::function<bool()>& shown, Count& c) {
  t.clear_output_log();
  t.send(keys);
  if (!t.wait_for(shown, 5s)) return false;
  c.until_shown = t.output().size();
  t.drain(200ms);
  c.until_quiet = t.output().size();
  return true;
}

bool prompt_ready(TerminalHarness& t, int prompt_row) {
  auto c = t.cursor();
  return t.row_trimmed(prompt_row) == kPrompt.substr(0, kPrompt.find_last_not_of(' ') + 1) &&
         c.row == 24 && c.col == kEntryColumn;
}

// The renderer alone, on the screens the flow makes: the menu drawn on a cleared screen, and
// the scroll of the window by the line end after an accepted entry.
void measure_renderer() {
  using gd::pc::Cell;
  gd::pc::VideoMemory video;
  gd::terminal::Renderer renderer;
  renderer.frame(video, {80, 25});
  auto write = [&](int row, std::string_view text) {
    int column = 1;
    for (char ch : text) video.put(row, column++, Cell{static_cast<std::uint8_t>(ch), 7});
  };
  size_t characters = 0;
  int rows = 0;
  for (size_t i = 0; i < gd::app::kMenuLines.size(); ++i) {
    const std::string_view line = gd::app::kMenuLines[i];
    write(static_cast<int>(i) + 1, line);
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    characters += line.find_last_not_of(' ') - line.find_first_not_of(' ') + 1;
    ++rows;
  }
  write(24, gd::app::kPrompt);
  characters +=
      gd::app::kPrompt.find_last_not_of(' ') - gd::app::kPrompt.find_first_not_of(' ') + 1;
  ++rows;
  video.cursor = {24, 67, true, gd::pc::kUnderlineCursor};
  const size_t menu = renderer.frame(video, {80, 25}).size();
  const size_t cursor_move = std::string("\x1b[24;67H").size();
  const double limit =
      1.15 * static_cast<double>(characters + static_cast<size_t>(rows) * cursor_move);
  std::printf("renderer, menu on a cleared screen:    %zu bytes for %zu characters on %d rows"
              " (bar: %.0f)\n",
              menu, characters, rows, limit);
  write(24, std::string(gd::app::kPrompt) + "5");
  video.cursor.column = 68;
  renderer.frame(video, {80, 25});
  video.scroll_up(1, 24, 7);
  video.cursor = {24, 1, false, gd::pc::kUnderlineCursor};
  std::printf("renderer, one-row scroll after Enter:  %zu bytes (bar: under 16)\n",
              renderer.frame(video, {80, 25}).size());
}

// Bytes per key of a pager moving a line at a time: `lines` Downs from the first screen,
// then as many Ups, each key once the screen has settled.
struct LineMoves {
  double down = 0;
  double up = 0;
};

std::optional<LineMoves> line_moves(const std::string& program, std::vector<std::string> args,
                                    int rows, std::string_view first_screen_text, const char* down,
                                    const char* up) {
  constexpr int kLines = 12;
  constexpr auto kSettled = 60ms;
  Options options;
  options.env = gd::e2e::plain_environment({"LESS=", "LESSOPEN=", "LESSHISTFILE=-"});
  options.args = std::move(args);
  options.rows = rows;
  TerminalHarness t(program, options);
  if (!t.wait_for([&] { return t.dump().find(first_screen_text) != std::string::npos; }, 5s)) {
    std::fprintf(stderr, "%s: first screen not shown:\n%s", program.c_str(), t.dump().c_str());
    return std::nullopt;
  }
  t.drain(300ms);
  auto bytes_for = [&](const char* key) {
    t.clear_output_log();
    for (int i = 0; i < kLines; ++i) {
      t.send(key);
      t.drain(kSettled);
    }
    return static_cast<double>(t.output().size()) / kLines;
  };
  LineMoves moves;
  moves.down = bytes_for(down);
  moves.up = bytes_for(up);
  t.send("q");
  t.wait_exit(2s);
  return moves;
}

// The team pager beside less showing the same schedule as plain text, at two heights.
void measure_pager(const std::string& binary) {
  const std::string folder = binary.substr(0, binary.find_last_of('/') + 1);
  const std::string team = folder + "ALE-BAL";
  const std::string text = "/tmp/gamedays_bytes_pager_" + std::to_string(getpid()) + ".txt";
  if (std::system((team + " > " + text).c_str()) != 0) {
    std::fprintf(stderr, "no plain text from %s\n", team.c_str());
    return;
  }
  for (int rows : {25, 50}) {
    // less's own keys for a line down and up, which it takes whatever mode the
    // terminal's cursor keys are in.
    const auto pager = line_moves(team, {}, rows, "Baltimore Orioles", "\x1b[B", "\x1b[A");
    const auto less = line_moves("/usr/bin/less", {text}, rows, "Baltimore Orioles", "j", "k");
    if (!pager || !less) continue;
    std::printf("pager, a line Down at 80x%d:            %.0f bytes (less %.0f, %.2fx)\n", rows,
                pager->down, less->down, pager->down / less->down);
    std::printf("pager, a line Up at 80x%d:              %.0f bytes (less %.0f, %.2fx)\n", rows,
                pager->up, less->up, pager->up / less->up);
  }
  std::remove(text.c_str());
}

int run(const std::string& binary) {
  measure_renderer();
  measure_pager(binary);
  Options options;
  options.env = gd::e2e::plain_environment();
  TerminalHarness t(binary, options);
  if (!t.wait_for_text(23, "Press any key to start.", 5s)) {
    std::fprintf(stderr, "intro screen not shown:\n%s", t.dump().c_str());
    return 1;
  }
  size_t intro_bytes = t.output().size();

  Count menu;
  if (!measure(
          t, "x", [&] { return prompt_ready(t, 24); }, menu)) {
    std::fprintf(stderr, "menu not shown:\n%s", t.dump().c_str());
    return 1;
  }
  size_t glyphs = 0, text_rows = 0;
  for (int row = 1; row <= 22; ++row) {
    std::string s = t.row_trimmed(row);
    if (!s.empty()) ++text_rows;
    for (char ch : s) glyphs += ch != ' ';
  }

  Count scroll;
  auto scrolled = [&] {
    return prompt_ready(t, 24) && t.row_text(23).find("26.5") != std::string::npos;
  };
  if (!measure(t, "26.5\r", scrolled, scroll)) {
    std::fprintf(stderr, "scroll after 26.5 not shown:\n%s", t.dump().c_str());
    return 1;
  }

  t.send("27\r");
  auto code = t.wait_exit(5s);

  std::printf("intro screen (start until shown):      %zu bytes\n", intro_bytes);
  std::printf("menu after the intro key:              %zu bytes (%zu until quiet)\n",
              menu.until_shown, menu.until_quiet);
  std::printf("menu content:                          %zu non-blank characters on %zu rows\n",
              glyphs, text_rows);
  std::printf("one-row scroll after 26.5 Enter:       %zu bytes (%zu until quiet)\n",
              scroll.until_shown, scroll.until_quiet);
  std::printf("exit code after 27:                    %s\n",
              code ? std::to_string(*code).c_str() : "none (still running)");
  return code == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = argc > 1 ? argv[1] : "";
  if (binary.empty() && std::getenv("GAMEDAYS_BINARY")) binary = std::getenv("GAMEDAYS_BINARY");
  if (binary.empty()) binary = GAMEDAYS_DEFAULT_BINARY;
  if (binary.empty()) {
    std::fprintf(stderr, "usage: %s path-to-gamedays\n", argv[0]);
    return 2;
  }
  try {
    return run(binary);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
