/*
 * Holds the fixed text of the intro, menu and wrong-entry screens and of the number prompt, as
 * views of string literals that live as long as the program. The flow writes a screen one element
 * per step, so an element's index, counted from 0, is also the row an error reports. Leading
 * blanks do all the horizontal placing. The header's extern declarations give these constants
 * external linkage, so the include must stay.
 */
#include "app/menu.h"

namespace gd::app {

// Writing starts at row 3, so the key request, index 20, lands on row 23. With fewer texts than
// the declared 21, the tail would be empty views, written as blank rows.
const std::array<std::string_view, 21> kIntroLines = {
    "         The following Major League Baseball Schedule is brought to you",
    "         for your enjoyment.  This is a freeware program.   ",
    "",
    "",
    "         The following Bulletin Boards have made it possible...........",
    "",
    "",
    "         Owl Nest BBS           (555) 010-1111       Audio & Video",
    "",
    "         Bramble Court BBS      (555) 010-2222       Cable & Satellite",
    "",
    "         Oak-Line BBS           (555) 010-3333       CATV",
    "",
    "",
    "         Bramble Court BBS is the home of Gamedays and Channel Up.",
    "         Channel Up is a WEEKLY TV Viewing guide that is carried on",
    "         the above boards.",
    "",
    "",
    "",
    "                           Press any key to start.",
};

// Written from the top of a cleared screen, so index 6, Baltimore and Chicago, is row 7. Moving a
// line or its blanks puts it out of step with the positions in kTeamTable.
const std::array<std::string_view, 22> kMenuLines = {
    "         * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * ",
    "         *                    G A M E    D A Y S                     *",
    "         *     1991  M A J O R    L E A G U E    S C H E D U L E     *",
    "         * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *",
    "",
    "            American  East                         National  East",
    "        1   Baltimore Orioles                 15   Chicago Cubs",
    "        2   Boston Red Sox                    16   Montreal Expos",
    "        3   Cleveland Indians                 17   New York Mets",
    "        4   Detroit Tigers                    18   Philadelphia Phillies",
    "        5   Milwaukee Brewers                 19   Pittsburgh Pirates",
    "        6   New York Yankees                  20   St. Louis Cardinals",
    "        7   Toronto Blue Jays ",
    "",
    "            American  West                         National  West",
    "        8   California Angels                 21   Atlanta Braves",
    "        9   Chicago White Sox                 22   Cincinnati Reds",
    "       10   Kansas City Royals                23   Houston Astros",
    "       11   Minnesota Twins                   24   Los Angeles Dodgers",
    "       12   Oakland Athletics                 25   San Diego Padres",
    "       13   Seattle Mariners                  26   San Francisco Giants",
    "       14   Texas Rangers",
};

// Shown for numbers below 1 or above 27, such as 0 or 28; a key then leads back to the menu.
const std::array<std::string_view, 7> kWrongEntryLines = {
    "                               W R O N G",
    "",
    "",
    "                    Enter a number between 1 and 27",
    "",
    "",
    "                       PRESS ANY KEY TO CONTINUE",
};

// Handed to the number entry, not written as a screen line; the two closing blanks bring it to 66
// columns.
const std::string_view kPrompt =
    "          Select the team number or 27 to EXIT and press [ENTER]  ";

}  // namespace gd::app
