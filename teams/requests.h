// What the team program is asked on its command line beyond the team: a format for other
// programs (--csv, --json, --ics) and a part of the season (--standings DATE, --game DATE [N],
// --postseason). Pure: the arguments in, the request or a one-line reason out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gd::teams {

struct Request {
  enum class Format { text, csv, json, ics };
  enum class Part { season, standings, game, postseason };
  Format format = Format::text;
  Part part = Part::season;
  std::string_view date;  // of --standings and --game, as typed
  int game_of_day = 0;    // --game's N: 1 or 2, the date's first game when not given
  // The arguments that are not the request's, the program's name first, for the rules every
  // program shares (the team, --help, --version, unknown options).
  std::vector<const char*> rest;
  std::string problem;  // why the arguments do not make a request; empty when they do

  // Whether anything but the season's pages or plain text is asked for.
  bool asks_records_or_part() const { return format != Format::text || part != Part::season; }
};

Request read_request(int argc, const char* const* argv);

}  // namespace gd::teams
