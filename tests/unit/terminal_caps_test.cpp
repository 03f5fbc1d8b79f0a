// Terminal descriptions from the terminfo database, and the expansion of their sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/terminal/terminal_caps.h"

namespace gd::platform {
namespace {

// The descriptions in the terminfo database: which terminals get lines, which their own
// cursor sizes, which name ESC TAB as Shift+Tab; a name it does not know gets the xterm table.
TEST(TerminalCapabilities, FromTheTerminfoDatabase) {
  struct Case {
    const char* term;
    bool line_terminal;
    bool cursor_styles;
    bool console_cursor_sizes;
    bool esc_tab_is_shift_tab;
  };
  const Case cases[] = {
      {"xterm-256color", false, true, false, false},
      {"linux", false, false, true, true},
      {"dumb", true, false, false, false},
      {"vt100", false, false, false, false},
      {"gamedays-no-such-terminal", false, true, false, false},
      {"", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminalCapabilities caps = capabilities_for(c.term);
    EXPECT_EQ(caps.line_terminal(), c.line_terminal);
    EXPECT_EQ(!caps.cursor_style.empty(), c.cursor_styles);
    EXPECT_EQ(caps.console_cursor_sizes, c.console_cursor_sizes);
    const bool esc_tab = std::find(caps.keys.begin(), caps.keys.end(),
                                   KeySequence{"\033\t", TerminalKey::back_tab}) != caps.keys.end();
    EXPECT_EQ(esc_tab, c.esc_tab_is_shift_tab);
    if (!c.line_terminal) {
      EXPECT_EQ(expand(caps.cursor_address, 4, 9), "\033[5;10H");
    }
  }
}

TEST(TerminalCapabilities, ExpandFillsParametersAndDropsPadding) {
  struct Case {
    std::string sequence;
    int first;
    int second;
    std::string expected;
  };
  const Case cases[] = {
      {"\033[%i%p1%d;%p2%dH$<5>", 0, 79, "\033[1;80H"},
      {"\033[H\033[J$<50/>", 0, 0, "\033[H\033[J"},
      {"\033[%p1%d q", 3, 0, "\033[3 q"},
      {"$<x>", 0, 0, "$<x>"},  // not padding: kept
      {"$<", 0, 0, "$<"},
      {"", 1, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    EXPECT_EQ(expand(c.sequence, c.first, c.second), c.expected);
  }
}

}  // namespace
}  // namespace gd::platform
