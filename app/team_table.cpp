/*
 * Ties each team number to the command that runs its program and to the place of its entry on the
 * menu screen. The dispatch walks the rows in order and reads only the number and the command. The
 * positions repeat by hand what the menu lines spell out in blanks, so the two change together.
 */
#include "app/menu.h"

namespace gd::app {

// Numbers must stay unique: the walk doesn't stop at a match, so a duplicate would run both
// programs. Entering 8 matches index 7, runs ALW-CAL, and the other 18 rows are still tested.
// Whole numbers this small are exact as floats; 2.5 matches no row and just brings the menu back.
// Both leagues share screen rows: 1 and 15 are both on row 7, their last digits in columns 9 and
// 48.
const std::array<TeamRow, 26> kTeamTable = {{
    {1.0f, "American East", "Baltimore Orioles", 7, 9, 13, "ALE-BAL"},
    {2.0f, "American East", "Boston Red Sox", 8, 9, 13, "ALE-BOS"},
    {3.0f, "American East", "Cleveland Indians", 9, 9, 13, "ALE-CLE"},
    {4.0f, "American East", "Detroit Tigers", 10, 9, 13, "ALE-DET"},
    {5.0f, "American East", "Milwaukee Brewers", 11, 9, 13, "ALE-MIL"},
    {6.0f, "American East", "New York Yankees", 12, 9, 13, "ALE-NY"},
    {7.0f, "American East", "Toronto Blue Jays", 13, 9, 13, "ALE-TOR"},
    {8.0f, "American West", "California Angels", 16, 9, 13, "ALW-CAL"},
    {9.0f, "American West", "Chicago White Sox", 17, 9, 13, "ALW-CHI"},
    {10.0f, "American West", "Kansas City Royals", 18, 9, 13, "ALW-KC"},
    {11.0f, "American West", "Minnesota Twins", 19, 9, 13, "ALW-MIN"},
    {12.0f, "American West", "Oakland Athletics", 20, 9, 13, "ALW-OAK"},
    {13.0f, "American West", "Seattle Mariners", 21, 9, 13, "ALW-SEA"},
    {14.0f, "American West", "Texas Rangers", 22, 9, 13, "ALW-TEX"},
    {15.0f, "National East", "Chicago Cubs", 7, 48, 52, "NLE-CHI"},
    {16.0f, "National East", "Montreal Expos", 8, 48, 52, "NLE-MON"},
    {17.0f, "National East", "New York Mets", 9, 48, 52, "NLE-NY"},
    {18.0f, "National East", "Philadelphia Phillies", 10, 48, 52, "NLE-PHI"},
    {19.0f, "National East", "Pittsburgh Pirates", 11, 48, 52, "NLE-PIT"},
    {20.0f, "National East", "St. Louis Cardinals", 12, 48, 52, "NLE-STL"},
    {21.0f, "National West", "Atlanta Braves", 16, 48, 52, "NLW-ATL"},
    {22.0f, "National West", "Cincinnati Reds", 17, 48, 52, "NLW-CIN"},
    {23.0f, "National West", "Houston Astros", 18, 48, 52, "NLW-HOU"},
    {24.0f, "National West", "Los Angeles Dodgers", 19, 48, 52, "NLW-LA"},
    {25.0f, "National West", "San Diego Padres", 20, 48, 52, "NLW-SD"},
    {26.0f, "National West", "San Francisco Giants", 21, 48, 52, "NLW-SF"},
}};

}  // namespace gd::app
