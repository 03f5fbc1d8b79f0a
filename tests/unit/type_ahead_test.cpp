// Keys typed before the terminal was taken went through the line discipline's input
// translation under the settings found; they must come out as the keys that were pressed.
#include <termios.h>

#include <gtest/gtest.h>

#include <string>

#include "console/posix/posix_terminal.h"

namespace {

using gd::posix::undo_input_translation;

TEST(TypeAhead, CarriageReturnAndLineFeedComeBackAsTyped) {
  struct Case {
    const char* what;
    tcflag_t found;
    std::string queued;  // what the line discipline left to read
    std::string typed;   // the keys that made it
  };
  const Case cases[] = {
      // The usual cooked terminal: Enter arrived as NL.
      {"ICRNL: Enter", ICRNL, "a27\n", "a27\r"},
      {"ICRNL: two lines", ICRNL, "x\n27\n", "x\r27\r"},
      {"ICRNL with INLCR: both swapped", ICRNL | INLCR, "1\r2\n", "1\n2\r"},
      // Without ICRNL an NL can only have been Ctrl+J.
      {"no translation", 0, "1\r2\n", "1\r2\n"},
      {"INLCR alone: a CR may be Enter, taken for it", INLCR, "5\r", "5\r"},
      // IGNCR dropped Enter: a CR left can only be a translated Ctrl+J.
      {"IGNCR with INLCR", IGNCR | INLCR, "5\r", "5\n"},
      {"IGNCR with ICRNL: NL was Ctrl+J", IGNCR | ICRNL, "5\n", "5\n"},
      {"other bytes untouched", ICRNL | INLCR, std::string("\x1b[A\0\x7f", 5),
       std::string("\x1b[A\0\x7f", 5)},
      {"nothing queued", ICRNL, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(undo_input_translation(c.queued, c.found), c.typed);
  }
}

}  // namespace
