// What the terminal in use can do: the sequences the renderer sends and the key sequences the
// terminal sends, read from the terminfo description of TERM.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "console/terminal/parameters.h"

namespace gd::terminal {

// Each sequence is in terminfo's own syntax (parameters as %p1, %p2, padding as $<n>) and is
// sent through `expand`. An empty sequence is one the terminal does not have, and is not used.
struct TerminalCapabilities {
  std::string cursor_address;       // cup: to row %p1, column %p2 (0-based)
  std::string column_right;         // cuf: %p1 columns right
  std::string cursor_left;          // cub1: one column left
  std::string scroll_region;        // csr: rows %p1 to %p2 (0-based); the cursor goes home
  std::string scroll_forward;       // ind: at the bottom margin, scroll the region up a row
  std::string scroll_reverse;       // ri: at the top margin, scroll the region down a row
  std::string scroll_forward_rows;  // indn: scroll the region up %p1 rows
  std::string scroll_reverse_rows;  // rin: scroll the region down %p1 rows
  std::string clear_screen;         // clear: home and erase everything
  std::string erase_line;           // el: erase to the end of the row
  std::string normal_rendition;     // sgr0
  std::string foreground;           // setaf: ANSI colour %p1
  std::string background;           // setab
  std::string bold;
  std::string blink;
  std::string hide_cursor;            // civis
  std::string show_cursor;            // cnorm
  std::string cursor_style;           // Ss: DECSCUSR style %p1
  std::string cursor_style_reset;     // the terminal's own default shape: Se where it means that
  std::string cursor_position_query;  // u7: answered by CSI row ; column R
  // smkx / rmkx: the keypad's transmit mode on and off; some terminals (st) send the keys the
  // entry names only while it is on.
  std::string keypad_transmit;
  std::string keypad_local;
  // smcup / rmcup: the alternate screen, as full-screen programs use it.
  std::string enter_alternate_screen;
  std::string leave_alternate_screen;
  // The terminal turns the mouse wheel into cursor keys on the alternate screen when asked
  // (CSI ? 1007 h): xterm, VTE, kitty and their kin, told by TERM (terminfo has no name for it).
  bool alternate_scroll = false;
  // bce: erasing and scrolling fill with the current background; without it, with the
  // terminal's default colours, which need not be the screen's light grey on black.
  bool back_colour_erase = false;
  // The Linux console sets the cursor's size with CSI ? n c; its cnorm resets it.
  bool console_cursor_sizes = false;
  // Keys the terminal's description names, tried before the built-in tables.
  std::vector<KeySequence> keys;

  // Without cursor addressing the screen can only be written as lines.
  bool line_terminal() const { return cursor_address.empty(); }
};

// Today's xterm and its kin: the table for a terminal that terminfo does not know.
TerminalCapabilities xterm_capabilities();

// The description of `term` in the terminfo database; the xterm table when there is none,
// when a sequence of it takes parameters other than the numbers the renderer passes (see
// takes_only_numbers: the entry may come from the user's own TERMINFO folders, which anyone
// could have written), or when what stands where the entry would be read is not a regular
// file (a FIFO would hold the start for good).
TerminalCapabilities capabilities_for(const std::string& term);

// `sequence` with its parameters filled in and its padding left out (the terminal paces
// itself; no terminal this program meets needs padding characters).
std::string expand(const std::string& sequence, int first = 0, int second = 0);

}  // namespace gd::terminal
