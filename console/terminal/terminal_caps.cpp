// Reads the terminfo database through libtinfo's setupterm and tigetstr, without curses'
// screen handling: the program draws its own frames.
#include "console/terminal/terminal_caps.h"

#include <curses.h>
#include <sys/stat.h>
#include <term.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

// term.h defines every capability name as a macro; these would shadow our own names.
#undef clear_screen
#undef cursor_address
#undef erase_line
#undef scroll_forward
#undef scroll_reverse
#undef cursor_left
#undef back_tab
#undef keypad_local
#undef keypad_xmit

namespace gd::terminal {
namespace {

struct KeyCapability {
  const char* name;
  TerminalKey key;
};

// clang-format off
constexpr std::array<KeyCapability, 24> kKeyCapabilities{{
    {"kf1", TerminalKey::f1},     {"kf2", TerminalKey::f2},     {"kf3", TerminalKey::f3},
    {"kf4", TerminalKey::f4},     {"kf5", TerminalKey::f5},     {"kf6", TerminalKey::f6},
    {"kf7", TerminalKey::f7},     {"kf8", TerminalKey::f8},     {"kf9", TerminalKey::f9},
    {"kf10", TerminalKey::f10},   {"kf11", TerminalKey::f11},   {"kf12", TerminalKey::f12},
    {"kcuu1", TerminalKey::up},   {"kcud1", TerminalKey::down}, {"kcub1", TerminalKey::left},
    {"kcuf1", TerminalKey::right}, {"khome", TerminalKey::home}, {"kend", TerminalKey::end},
    {"kpp", TerminalKey::page_up}, {"knp", TerminalKey::page_down},
    {"kich1", TerminalKey::insert}, {"kdch1", TerminalKey::del}, {"kb2", TerminalKey::centre},
    {"kcbt", TerminalKey::back_tab},
}};
// clang-format on

// A string capability of the entry loaded last; empty when absent or not a string.
std::string string_capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  // (char*)-1 is how tigetstr says the name is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool is_linux_console(const std::string& term) {
  return term == "linux" || term.starts_with("linux-");
}

constexpr std::string_view kDefaultCursorStyle = "\x1b[0 q";
constexpr std::string_view kCursorStyle = "\x1b[%p1%d q";

// rxvt-unicode (from 9.21) and kitty take the cursor-shape sequence, but their entries do not
// name it.
bool takes_cursor_styles_unnamed(const std::string& term) {
  return term.starts_with("rxvt-unicode") || term == "xterm-kitty" || term.starts_with("kitty");
}

// xterm (and the terminals that say they are one), VTE's, kitty, foot and alacritty.
bool takes_alternate_scroll(const std::string& term) {
  for (const char* family : {"xterm", "vte", "gnome", "kitty", "foot", "alacritty"}) {
    if (term.starts_with(family)) return true;
  }
  return false;
}

// Many entries' Se is a steady block, not what the user had: the shape goes back to the
// terminal's default only where the entry's sequences can say so.
std::string default_cursor_style(const std::string& style, const std::string& reset) {
  if (reset == kDefaultCursorStyle || (!style.empty() && expand(style, 0) == kDefaultCursorStyle)) {
    return std::string(kDefaultCursorStyle);
  }
  return {};
}

// The sequences the renderer sends, with the numbers it passes to each.
bool takes_only_its_numbers(const TerminalCapabilities& caps) {
  // clang-format off
  const std::pair<const std::string*, int> sequences[] = {
      {&caps.cursor_address, 2}, {&caps.column_right, 1},     {&caps.scroll_region, 2},
      {&caps.scroll_forward, 0}, {&caps.clear_screen, 0},     {&caps.erase_line, 0},
      {&caps.normal_rendition, 0}, {&caps.foreground, 1},     {&caps.background, 1},
      {&caps.bold, 0},           {&caps.blink, 0},            {&caps.hide_cursor, 0},
      {&caps.show_cursor, 0},    {&caps.cursor_style, 1},     {&caps.cursor_style_reset, 0},
      {&caps.cursor_position_query, 0}, {&caps.cursor_left, 0}, {&caps.scroll_reverse, 0},
      {&caps.scroll_forward_rows, 1}, {&caps.scroll_reverse_rows, 1},
      {&caps.keypad_transmit, 0}, {&caps.keypad_local, 0},
      {&caps.enter_alternate_screen, 0}, {&caps.leave_alternate_screen, 0},
  };
  // clang-format on
  for (const auto& [sequence, count] : sequences) {
    if (!takes_only_numbers(*sequence, count)) return false;
  }
  return true;
}

TerminalCapabilities from_loaded_entry(const std::string& term) {
  TerminalCapabilities caps;
  caps.cursor_address = string_capability("cup");
  caps.column_right = string_capability("cuf");
  caps.cursor_left = string_capability("cub1");
  caps.scroll_region = string_capability("csr");
  caps.scroll_forward = string_capability("ind");
  caps.scroll_reverse = string_capability("ri");
  caps.scroll_forward_rows = string_capability("indn");
  caps.scroll_reverse_rows = string_capability("rin");
  caps.clear_screen = string_capability("clear");
  caps.erase_line = string_capability("el");
  caps.normal_rendition = string_capability("sgr0");
  caps.foreground = string_capability("setaf");
  caps.background = string_capability("setab");
  caps.bold = string_capability("bold");
  caps.blink = string_capability("blink");
  caps.hide_cursor = string_capability("civis");
  caps.show_cursor = string_capability("cnorm");
  caps.cursor_style = string_capability("Ss");
  if (caps.cursor_style.empty() && takes_cursor_styles_unnamed(term)) {
    caps.cursor_style = std::string(kCursorStyle);
  }
  caps.cursor_position_query = string_capability("u7");
  if (caps.cursor_position_query.empty()) caps.cursor_position_query = "\x1b[6n";
  caps.keypad_transmit = string_capability("smkx");
  caps.keypad_local = string_capability("rmkx");
  caps.enter_alternate_screen = string_capability("smcup");
  caps.leave_alternate_screen = string_capability("rmcup");
  caps.alternate_scroll = takes_alternate_scroll(term);
  caps.back_colour_erase = tigetflag(const_cast<char*>("bce")) > 0;
  // Checked before anything is expanded, the default shape included.
  if (!takes_only_numbers(caps.cursor_style, 1)) return xterm_capabilities();
  caps.cursor_style_reset = default_cursor_style(caps.cursor_style, string_capability("Se"));
  caps.console_cursor_sizes = caps.cursor_style.empty() && is_linux_console(term);
  for (const KeyCapability& capability : kKeyCapabilities) {
    std::string bytes = string_capability(capability.name);
    if (!bytes.empty()) caps.keys.push_back({std::move(bytes), capability.key});
  }
  return caps;
}

// The folders libtinfo looks in for an entry, in its order: TERMINFO, ~/.terminfo, those of
// TERMINFO_DIRS (an empty one stands for the system's), then the system's own.
std::vector<std::string> entry_folders() {
  constexpr std::string_view kSystemFolder = "/usr/share/terminfo";
  std::vector<std::string> folders;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') {
    folders.emplace_back(own);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folders.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr) {
    const std::string_view dirs = list;
    for (std::size_t at = 0; at <= dirs.size();) {
      const std::size_t end = std::min(dirs.find(':', at), dirs.size());
      const std::string_view dir = dirs.substr(at, end - at);
      folders.emplace_back(dir.empty() ? kSystemFolder : dir);
      at = end + 1;
    }
  }
  for (const char* system : {"/etc/terminfo", "/lib/terminfo"}) folders.emplace_back(system);
  folders.emplace_back(kSystemFolder);
  return folders;
}

// libtinfo opens whatever stands at an entry's name, a FIFO (whose open waits for a writer)
// or a device included. So every place it may look must hold a regular file or nothing: in
// each folder, under the name's first letter and under that letter's code in hexadecimal.
bool entry_is_plain_file(const std::string& term) {
  // A name with a slash is no entry's; libtinfo refuses it as well.
  if (term.find('/') != std::string::npos || term == "." || term == "..") return false;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term.front()));
  for (const std::string& folder : entry_folders()) {
    for (const std::string& under : {std::string(1, term.front()), std::string(hex)}) {
      const std::string path =
          std::string(folder).append("/").append(under).append("/").append(term);
      struct stat status {};
      // Links are followed, as the open follows them; a dangling one is nothing.
      if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return false;
    }
  }
  return true;
}

}  // namespace

// In terminfo's syntax, as the loaded entries are.
TerminalCapabilities xterm_capabilities() {
  TerminalCapabilities caps;
  caps.cursor_address = "\x1b[%i%p1%d;%p2%dH";
  caps.column_right = "\x1b[%p1%dC";
  caps.cursor_left.assign(1, '\b');  // a one-byte literal trips a false -Wrestrict in gcc 12
  caps.scroll_region = "\x1b[%i%p1%d;%p2%dr";
  caps.scroll_forward.assign(1, '\n');
  caps.scroll_reverse = "\x1bM";
  caps.scroll_forward_rows = "\x1b[%p1%dS";
  caps.scroll_reverse_rows = "\x1b[%p1%dT";
  caps.clear_screen = "\x1b[H\x1b[2J";
  caps.erase_line = "\x1b[K";
  caps.normal_rendition = "\x1b[0m";
  caps.foreground = "\x1b[3%p1%dm";
  caps.background = "\x1b[4%p1%dm";
  caps.bold = "\x1b[1m";
  caps.blink = "\x1b[5m";
  caps.hide_cursor = "\x1b[?25l";
  caps.show_cursor = "\x1b[?25h";
  caps.cursor_style = std::string(kCursorStyle);
  caps.cursor_style_reset = std::string(kDefaultCursorStyle);
  caps.cursor_position_query = "\x1b[6n";
  caps.keypad_transmit = "\x1b[?1h\x1b=";
  caps.keypad_local = "\x1b[?1l\x1b>";
  caps.enter_alternate_screen = "\x1b[?1049h";
  caps.leave_alternate_screen = "\x1b[?1049l";
  caps.alternate_scroll = true;
  caps.back_colour_erase = true;
  return caps;
}

TerminalCapabilities capabilities_for(const std::string& term) {
  if (term.empty() || !entry_is_plain_file(term)) return xterm_capabilities();
  int status = 0;
  // Descriptor -1: only the description is wanted, not the terminal's size or modes.
  if (setupterm(term.c_str(), -1, &status) != OK || status != 1) return xterm_capabilities();
  TerminalCapabilities caps = from_loaded_entry(term);
  del_curterm(cur_term);
  if (!takes_only_its_numbers(caps)) return xterm_capabilities();
  return caps;
}

std::string expand(const std::string& sequence, int first, int second) {
  if (sequence.empty()) return {};
  std::string out;
  if (sequence.find('%') == std::string::npos) {
    out = sequence;
  } else {
    const char* expanded = tiparm(sequence.c_str(), first, second);
    if (expanded == nullptr) return {};
    out = expanded;
  }
  // Padding: $<digits, a point, * or />.
  for (std::size_t at = out.find("$<"); at != std::string::npos; at = out.find("$<", at)) {
    const std::size_t end = out.find('>', at);
    if (end == std::string::npos) break;
    const bool padding = out.find_first_not_of("0123456789.*/", at + 2) == end && end > at + 2;
    if (padding) {
      out.erase(at, end - at + 1);
    } else {
      at += 2;
    }
  }
  return out;
}

}  // namespace gd::terminal
