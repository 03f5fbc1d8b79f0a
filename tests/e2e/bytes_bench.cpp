// Counts the bytes the program writes to the terminal for two screen changes: drawing the
// menu after the intro key, and the one-row scroll after an entry of 26.5. Each count runs
// from the key press until the screen shows the finished state, plus whatever the program
// still writes before it has been quiet for 200 ms (reported separately).
//
// usage: gamedays_bytes [path-to-gamedays]   (default: $GAMEDAYS_BINARY, then the build's own)
#include "tests/e2e/terminal_harness.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#ifndef GAMEDAYS_DEFAULT_BINARY
#define GAMEDAYS_DEFAULT_BINARY ""
#endif

namespace {

using namespace std::chrono_literals;
using gd::e2e::Options;
using gd::e2e::TerminalHarness;

const std::string kPrompt = "          Select the team number or 27 to EXIT and press [ENTER]  ";
constexpr int kEntryColumn = 67;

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

int run(const std::string& binary) {
    Options options;
    const char* path = std::getenv("PATH");
    const char* home = std::getenv("HOME");
    options.env = {std::string("PATH=") + (path ? path : "/usr/bin:/bin"), "TERM=xterm-256color",
                   std::string("HOME=") + (home ? home : "/tmp"), "SHELL=/bin/sh"};
    TerminalHarness t(binary, options);
    if (!t.wait_for_text(23, "Press any key to start.", 5s)) {
        std::fprintf(stderr, "intro screen not shown:\n%s", t.dump().c_str());
        return 1;
    }
    size_t intro_bytes = t.output().size();

    Count menu;
    if (!measure(t, "x", [&] { return prompt_ready(t, 24); }, menu)) {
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
    auto scrolled = [&] { return prompt_ready(t, 24) && t.row_text(23).find("26.5") != std::string::npos; };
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
