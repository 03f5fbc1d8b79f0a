// The 26 teams of the 1991 season, once for every program: the menu, the team programs and the
// tools that turn the sources into their tables. Fixed at build time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace gd::league {

struct Team {
  std::string_view program;     // the team program's name, e.g. "ALE-BAL"
  std::string_view name;        // as the menu shows it, e.g. "Baltimore Orioles"
  std::string_view league;      // "American" or "National"
  std::string_view division;    // "East" or "West"
  std::string_view code;        // Retrosheet's team code, e.g. "BAL", "NYA", "LAN"
  std::string_view short_name;  // the usual short name, e.g. "NYY", "LA"
  std::string_view nickname;    // "Orioles", "Red Sox"
  std::string_view park;        // the home park, as the Baseball Databank names it
  std::string_view city;        // the park's city
  std::string_view park_id;     // Retrosheet's id of the park, e.g. "BAL11"
};

inline constexpr std::size_t kTeamCount = 26;

// In menu order: index 0 is team 1 (Baltimore) ... index 25 is team 26 (San Francisco). The
// generated tables give teams as these indexes.
// clang-format off
inline constexpr std::array<Team, kTeamCount> kTeams = {{
    {"ALE-BAL", "Baltimore Orioles",     "American", "East", "BAL", "BAL", "Orioles",     "Memorial Stadium",             "Baltimore",     "BAL11"},
    {"ALE-BOS", "Boston Red Sox",        "American", "East", "BOS", "BOS", "Red Sox",     "Fenway Park",                  "Boston",        "BOS07"},
    {"ALE-CLE", "Cleveland Indians",     "American", "East", "CLE", "CLE", "Indians",     "Cleveland Stadium",            "Cleveland",     "CLE07"},
    {"ALE-DET", "Detroit Tigers",        "American", "East", "DET", "DET", "Tigers",      "Tiger Stadium",                "Detroit",       "DET04"},
    {"ALE-MIL", "Milwaukee Brewers",     "American", "East", "MIL", "MIL", "Brewers",     "County Stadium",               "Milwaukee",     "MIL05"},
    {"ALE-NY",  "New York Yankees",      "American", "East", "NYA", "NYY", "Yankees",     "Yankee Stadium",               "New York",      "NYC16"},
    {"ALE-TOR", "Toronto Blue Jays",     "American", "East", "TOR", "TOR", "Blue Jays",   "Skydome",                      "Toronto",       "TOR02"},
    {"ALW-CAL", "California Angels",     "American", "West", "CAL", "CAL", "Angels",      "Anaheim Stadium",              "Anaheim",       "ANA01"},
    {"ALW-CHI", "Chicago White Sox",     "American", "West", "CHA", "CWS", "White Sox",   "Comiskey Park",                "Chicago",       "CHI12"},
    {"ALW-KC",  "Kansas City Royals",    "American", "West", "KCA", "KC",  "Royals",      "Royals Stadium",               "Kansas City",   "KAN06"},
    {"ALW-MIN", "Minnesota Twins",       "American", "West", "MIN", "MIN", "Twins",       "Hubert H Humphrey Metrodome",  "Minneapolis",   "MIN03"},
    {"ALW-OAK", "Oakland Athletics",     "American", "West", "OAK", "OAK", "Athletics",   "Oakland Coliseum",             "Oakland",       "OAK01"},
    {"ALW-SEA", "Seattle Mariners",      "American", "West", "SEA", "SEA", "Mariners",    "Kingdome",                     "Seattle",       "SEA02"},
    {"ALW-TEX", "Texas Rangers",         "American", "West", "TEX", "TEX", "Rangers",     "Arlington Stadium",            "Arlington",     "ARL01"},
    {"NLE-CHI", "Chicago Cubs",          "National", "East", "CHN", "CHC", "Cubs",        "Wrigley Field",                "Chicago",       "CHI11"},
    {"NLE-MON", "Montreal Expos",        "National", "East", "MON", "MON", "Expos",       "Stade Olympique",              "Montreal",      "MON02"},
    {"NLE-NY",  "New York Mets",         "National", "East", "NYN", "NYM", "Mets",        "Shea Stadium",                 "New York",      "NYC17"},
    {"NLE-PHI", "Philadelphia Phillies", "National", "East", "PHI", "PHI", "Phillies",    "Veterans Stadium",             "Philadelphia",  "PHI12"},
    {"NLE-PIT", "Pittsburgh Pirates",    "National", "East", "PIT", "PIT", "Pirates",     "Three Rivers Stadium",         "Pittsburgh",    "PIT07"},
    {"NLE-STL", "St. Louis Cardinals",   "National", "East", "SLN", "STL", "Cardinals",   "Busch Stadium",                "St. Louis",     "STL09"},
    {"NLW-ATL", "Atlanta Braves",        "National", "West", "ATL", "ATL", "Braves",      "Atlanta-Fulton County Stadium", "Atlanta",      "ATL01"},
    {"NLW-CIN", "Cincinnati Reds",       "National", "West", "CIN", "CIN", "Reds",        "Riverfront Stadium",           "Cincinnati",    "CIN08"},
    {"NLW-HOU", "Houston Astros",        "National", "West", "HOU", "HOU", "Astros",      "Astrodome",                    "Houston",       "HOU02"},
    {"NLW-LA",  "Los Angeles Dodgers",   "National", "West", "LAN", "LA",  "Dodgers",     "Dodger Stadium",               "Los Angeles",   "LOS03"},
    {"NLW-SD",  "San Diego Padres",      "National", "West", "SDN", "SD",  "Padres",      "Jack Murphy Stadium",          "San Diego",     "SAN01"},
    {"NLW-SF",  "San Francisco Giants",  "National", "West", "SFN", "SF",  "Giants",      "Candlestick Park",             "San Francisco", "SFO02"},
}};
// clang-format on

// The team's index in kTeams: its own place for an element, else that of the team of the same
// program name (a copy); kTeamCount for any other team.
constexpr std::size_t index_of_team(const Team& team) {
  for (std::size_t i = 0; i < kTeams.size(); ++i) {
    if (&kTeams[i] == &team || kTeams[i].program == team.program) return i;
  }
  return kTeamCount;
}

// The index of the team of Retrosheet's `code`; kTeamCount if none has it.
constexpr std::size_t index_of_code(std::string_view code) {
  for (std::size_t i = 0; i < kTeams.size(); ++i) {
    if (kTeams[i].code == code) return i;
  }
  return kTeamCount;
}

// The team of the program name `program`, exactly as written; nullptr if there is none.
constexpr const Team* find_team(std::string_view program) {
  for (const Team& team : kTeams) {
    if (team.program == program) return &team;
  }
  return nullptr;
}

// Whether the generated tables' teams, in the order a generator wrote their indexes, are this
// table's: a table generated from another order would put every game at the wrong team.
template <std::size_t N>
constexpr bool is_team_order(const std::string_view (&codes)[N]) {
  if (N != kTeamCount) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (codes[i] != kTeams[i].code) return false;
  }
  return true;
}

}  // namespace gd::league
