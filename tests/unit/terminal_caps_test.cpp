// Terminal descriptions from the terminfo database, and the expansion of their sequences.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "console/terminal/terminal_caps.h"

namespace gd::terminal {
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

// Only numbers go in; a string parameter would be read from a number and crash in tiparm.
TEST(TerminalCapabilities, ASequenceTakesOnlyTheNumbersPassed) {
  struct Case {
    std::string sequence;
    int count;
    bool taken;
  };
  const Case cases[] = {
      {"\033[%i%p1%d;%p2%dH", 2, true},
      {"\033[%p1%d q", 1, true},
      {"\033[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m", 1, true},
      {"\033[%p1%s;%p2%dH", 2, false},
      {"\033[%p1%5s q", 1, false},
      {"\033[%p1%:-10s q", 1, false},
      {"\033[%p1%l%d q", 1, false},
      {"\033[%p3%d;%p2%dH", 2, false},
      {"\033[%p1%dm", 0, false},
      {"\033[%p1%.3d q", 1, true},
      {"100%% %Ps%gs%'s'%{115}%c", 0, true},  // a literal %, variables and constants named s
      {"\033[%p1%x%p1%X%p1%o%-%+%", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    EXPECT_EQ(takes_only_numbers(c.sequence, c.count), c.taken);
  }
}

// The whole language, form by form: every way printf's forms can take a string is refused
// (tiparm would follow the number passed as a pointer), so is a division that could trap
// (INT_MIN / -1), and so is anything malformed that tiparm would read in a way of its own.
TEST(TerminalCapabilities, TheParameterLanguageFormByForm) {
  struct Case {
    std::string sequence;
    int count;
    bool taken;
  };
  // clang-format off
  const Case cases[] = {
      // printf's forms: flags, widths, precisions
      {"%p1%#x %p1% d %p1%:-3d %p1%:+d %p1%: #5.3X %p1%02o %p1%.2d %p1%c", 1, true},
      {"\033[%i%p1%#s;%p2%dH", 2, false},
      {"%p1% s", 1, false},
      {"\033[%p1%#s q", 1, false},
      {"%p1%:# -+10.2s", 1, false},
      {"%p1%.s", 1, false},
      {"%p1%1234d", 1, false},      // widths beyond three digits
      {"%p1%1.2.3d", 1, false},
      {"%p1%#-d", 1, false},        // - is a flag only after the colon
      {"%p1%:", 1, false},
      {"%p1%:u", 1, false},
      // strings, pushed or measured
      {"%p1%l%d", 1, false},
      {"%p2%l", 2, false},
      {"%s", 0, false},
      // parameters
      {"%p1%p2%p3%p4%p5%p6%p7%p8%p9", 9, true},
      {"%p0%d", 2, false},
      {"%p2%d", 1, false},
      {"%p", 1, false},
      {"%i%d", 0, true},
      // constants and variables
      {"%{0}%{2147483647}%'x'%'%'%''' %PA%gA%Pz%gz", 0, true},
      {"%{2147483648}", 0, false},
      {"%{-1}", 0, false},
      {"%{}", 0, false},
      {"%{12", 0, false},
      {"%'x", 0, false},
      {"%'xy'", 0, false},
      {"%P1", 0, false},
      {"%g", 0, false},
      // arithmetic: a divisor that can't be -1 or 0, a constant above 0 pushed just before
      {"%p1%{8}%/%p1%{8}%m%p1%'a'%/%p1%{10}x%%%m", 1, true},
      {"%p1%p2%/", 2, false},
      {"%p1%{0}%/", 1, false},
      {"%{2147483647}%{1}%+%{0}%{1}%-%/%d", 0, false},
      {"%p1%{1}%{0}%-%m", 1, false},
      {"%p1%{2}%Pa%ga%m", 1, false},
      {"%p1%p2%+%-%*%&%|%^%=%>%<%A%O%!%~%d", 2, true},
      // conditionals, with else-if chains and nesting
      {"%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;", 1, true},
      {"%?%p1%t%?%p2%tA%;%eB%;", 2, true},
      {"%?%p1%t%;", 1, true},
      {"%?%p1%tA", 1, false},
      {"%?%p1%;", 1, false},
      {"%t", 0, false},
      {"%e", 0, false},
      {"%;", 0, false},
      {"%?%p1%tA%eB%eC%;", 1, false},
      {"%?%p1%tA%tB%;", 1, false},
      {"%?%?%?%?%?%?%?%?%?%?%?%?%?%?%?%?%?%t%;%t%;%t%;%t%;%t%;%t%;%t%;%t%;%t%;%t%;%t%;%t%;%t%;"
       "%t%;%t%;%t%;%t%;", 0, false},
      // anything else
      {std::string("\033[%p1%d\0%s", 10), 1, false},
      {std::string("A\0B", 3), 0, false},
      {"%z", 0, false},
      {"%u", 1, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    EXPECT_EQ(takes_only_numbers(c.sequence, c.count), c.taken);
  }
}

// Entries compiled into a folder of the test's own, as a user's ~/.terminfo would hold them.
class CompiledEntries : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gamedays-terminfo-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    if (const char* found = std::getenv("TERMINFO")) found_ = found;
    ::setenv("TERMINFO", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (found_) {
      ::setenv("TERMINFO", found_->c_str(), 1);
    } else {
      ::unsetenv("TERMINFO");
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // An xterm-like entry `name` with `extra` capabilities in place of its own.
  bool compile(const std::string& name, const std::string& extra) {
    const std::string source = (dir_ / "entry.src").string();
    std::ofstream(source) << name << "|entry of a test,\n\tam, cols#80, lines#24,\n"
                          << "\tclear=\\E[H\\E[2J, el=\\E[K, ind=\\n, sgr0=\\E[m,"
                          << " civis=\\E[?25l, cnorm=\\E[?25h,\n\t" << extra << ",\n";
    const std::string command = "tic -x -o '" + dir_.string() + "' '" + source + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  std::filesystem::path dir_;
  std::optional<std::string> found_;
};

// A crafted entry gets the built-in table; a plain one keeps its own sequences.
TEST_F(CompiledEntries, AnEntryWithStringParametersGetsTheBuiltInTable) {
  struct Case {
    const char* capability;
    bool refused;
  };
  const std::string cup = "cup=\\E[%i%p1%d;%p2%dH";
  // clang-format off
  const Case cases[] = {
      {"cup=\\E[%i%p1%s;%p2%sH", true},
      {"Ss=\\E[%p1%s q", true},
      {"csr=\\E[%i%p1%s;%p2%dr", true},
      {"setaf=\\E[3%p1%sm", true},
      {"sgr0=\\E[%p1%lm", true},
      {"u7=\\E[%p1%s6n", true},
      {"csr=\\E[%i%p1%d;%p2%dr", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capability);
    const std::string capability = c.capability;
    const std::string extra = capability.starts_with("cup=")
                                  ? capability
                                  : std::string(cup).append(", ").append(capability);
    ASSERT_TRUE(compile("gd-crafted", extra));
    const TerminalCapabilities caps = capabilities_for("gd-crafted");
    // The built-in table has a colour; the plain entry has none.
    EXPECT_EQ(!caps.foreground.empty(), c.refused);
    EXPECT_EQ(expand(caps.cursor_address, 4, 9), "\033[5;10H");
  }
}

// The forms printf takes a string by beside %s: the flags # and blank.
TEST_F(CompiledEntries, AnEntryWithFlaggedStringFormsGetsTheBuiltInTable) {
  const std::string cup = "cup=\\E[%i%p1%d;%p2%dH";
  for (const std::string capability :
       {"cup=\\E[%i%p1%#s;%p2%dH", "cup=\\E[%i%p1% s;%p2%dH", "Ss=\\E[%p1%#s q"}) {
    SCOPED_TRACE(capability);
    ASSERT_TRUE(compile("gd-flagged", capability.starts_with("cup=")
                                          ? capability
                                          : std::string(cup).append(", ").append(capability)));
    const TerminalCapabilities caps = capabilities_for("gd-flagged");
    EXPECT_FALSE(caps.foreground.empty());
    EXPECT_EQ(expand(caps.cursor_address, 4, 9), "\033[5;10H");
    EXPECT_EQ(expand(caps.cursor_style, 3), "\033[3 q");
  }
}

// What stands at an entry's name and is not a regular file is not opened: a FIFO would hold
// the start until someone wrote to it. A link to a regular file is an entry like any other.
TEST_F(CompiledEntries, AnEntryThatIsNoRegularFileIsNotRead) {
  ASSERT_TRUE(compile("gd-plain", "cup=\\E[%i%p1%d;%p2%dH"));
  ASSERT_EQ(::mkfifo((dir_ / "g" / "gd-fifo").c_str(), 0600), 0);
  std::filesystem::create_directory_symlink("/dev", dir_ / "n");
  std::filesystem::create_symlink(dir_ / "g" / "gd-plain", dir_ / "g" / "gd-link");
  struct Case {
    const char* term;
    bool built_in;
  };
  const Case cases[] = {
      {"gd-fifo", true}, {"null", true}, {"gd-link", false}, {"gd-plain", false}, {"../g", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminalCapabilities caps = capabilities_for(c.term);
    EXPECT_EQ(!caps.foreground.empty(), c.built_in);
    EXPECT_EQ(expand(caps.cursor_address, 4, 9), "\033[5;10H");
  }
}

// Terminals whose entries lack the cursor-shape sequence though they take it, and the shape
// left at the end: the terminal's default, not the block many entries' Se means.
TEST_F(CompiledEntries, CursorShapesWhereTheTerminalTakesThem) {
  struct Case {
    const char* name;
    const char* extra;
    const char* overwrite;  // the shape sent for the underline
    const char* at_end;
  };
  const Case cases[] = {
      {"rxvt-unicode-256color", "bce, u7=\\E[6n", "\033[3 q", "\033[0 q"},
      {"xterm-kitty", "u7=\\E[6n", "\033[3 q", "\033[0 q"},
      {"screen-256color", "u7=\\E[6n", "", ""},
      {"gd-steady-block-se", "Ss=\\E[%p1%d q, Se=\\E[2 q", "\033[3 q", "\033[0 q"},
      {"gd-own-reset", "Ss=\\E]50;%p1%d\\007, Se=\\E]50;0\\007", "\033]50;3\007", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(compile(c.name, std::string("cup=\\E[%i%p1%d;%p2%dH, ") + c.extra));
    const TerminalCapabilities caps = capabilities_for(c.name);
    EXPECT_EQ(expand(caps.cursor_style, 3), c.overwrite);
    EXPECT_EQ(caps.cursor_style_reset, c.at_end);
  }
}

// Whether erasing fills with the screen's colours, and how the cursor's place is asked for.
TEST_F(CompiledEntries, ErasingColoursAndTheCursorQueryComeFromTheEntry) {
  ASSERT_TRUE(compile("gd-no-bce", "cup=\\E[%i%p1%d;%p2%dH"));
  const TerminalCapabilities plain = capabilities_for("gd-no-bce");
  EXPECT_FALSE(plain.back_colour_erase);
  EXPECT_EQ(plain.cursor_position_query, "\033[6n");
  ASSERT_TRUE(compile("gd-bce", "bce, cup=\\E[%i%p1%d;%p2%dH, u7=\\E[?6n"));
  const TerminalCapabilities own = capabilities_for("gd-bce");
  EXPECT_TRUE(own.back_colour_erase);
  EXPECT_EQ(own.cursor_position_query, "\033[?6n");
}

}  // namespace
}  // namespace gd::terminal
