// The escaping, quoting and folding of the records' formats, case by case against what RFC
// 4180, JSON and RFC 5545 say, and the team program's requests of its command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teams/formats.h"
#include "teams/requests.h"

namespace gd::teams {
namespace {

// A comma, a quote, a CR or an LF puts the field in quotes, and a quote inside is doubled. Blanks,
// an empty text and UTF-8 bytes need none, so "St. Louis" stays bare while "Busch Stadium, St.
// Louis" does not.
TEST(Formats, CsvFieldsAreQuotedOnlyWhereTheyMustBe) {
  struct Case {
    std::string text, field;
  };
  const std::vector<Case> cases = {
      {"Memorial Stadium", "Memorial Stadium"},
      {"", ""},
      {"St. Louis", "St. Louis"},
      {"Busch Stadium, St. Louis", "\"Busch Stadium, St. Louis\""},
      {"say \"when\"", "\"say \"\"when\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"Stade Olympique \xc3\xa9", "Stade Olympique \xc3\xa9"},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

TEST(Formats, JsonStringsEscapeQuotesBackslashesAndControlsOnly) {
  struct Case {
    std::string text, json;
  };
  const std::vector<Case> cases = {
      {"Orioles", "\"Orioles\""},
      {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
      {"1\n2\r3\t4", "\"1\\n2\\r3\\t4\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {"caf\xc3\xa9 /", "\"caf\xc3\xa9 /\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.text;
}

// A CR LF pair counts as one line end and gives a single \n, as a lone LF does. Colons and double
// quotes are left alone.
TEST(Formats, IcsTextEscapesBackslashSemicolonCommaAndLineEnds) {
  EXPECT_EQ(ics_text("Memorial Stadium, Baltimore"), "Memorial Stadium\\, Baltimore");
  EXPECT_EQ(ics_text("a;b\\c"), "a\\;b\\\\c");
  EXPECT_EQ(ics_text("one\r\ntwo\n"), "one\\ntwo\\n");
  EXPECT_EQ(ics_text("W 3-0: \"x\""), "W 3-0: \"x\"");
}

// No line longer than 75 octets, the continuations begun with a blank, unfolding gives the line
// back, and a UTF-8 character is never cut.
TEST(Formats, IcsLinesFoldAt75Octets) {
  struct Case {
    const char* name;
    std::string line;
  };
  // The sizes sit on the limit: 75 must stay whole and 76 must fold. The 212 octets of the third
  // long case need three lines, since a continuation has room for 74 besides its blank: 75 + 74 +
  // 63. In the last case the first two-byte character would take octets 75 and 76, so a plain cut
  // at 75 would split it.
  const std::vector<Case> cases = {
      {"short", "SUMMARY:Orioles vs White Sox: L 1-9"},
      {"exactly 75", std::string(75, 'a')},
      {"76", std::string(76, 'b')},
      {"three lines", "DESCRIPTION:" + std::string(200, 'c')},
      {"UTF-8 across the fold", std::string(74, 'd') + "\xc3\xa9\xc3\xa9" + std::string(80, 'e')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folded = ics_line(c.line);
    ASSERT_TRUE(folded.ends_with("\r\n"));
    std::string unfolded;
    std::size_t start = 0;
    // Each pass takes the text up to the next CR LF. The line's own closing CR LF ends the last
    // piece, after which the search finds nothing and the loop stops.
    for (std::size_t end; (end = folded.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      const std::string piece = folded.substr(start, end - start);
      EXPECT_LE(piece.size(), 75u);
      if (start > 0) {
        ASSERT_EQ(piece.front(), ' ');
        // A continuation never begins inside a character.
        EXPECT_NE(static_cast<unsigned char>(piece[1]) & 0xC0, 0x80);
        // Only the one blank that folding added is dropped; any further blank would belong to the
        // text.
        unfolded += piece.substr(1);
      } else {
        unfolded += piece;
      }
    }
    EXPECT_EQ(unfolded, c.line);
    // The 2 is the closing CR LF. Anything beyond it means a fold, which must happen exactly when
    // the line is over 75 octets, so a needless fold fails as well as a missing one.
    EXPECT_EQ(folded.size() > c.line.size() + 2, c.line.size() > 75);
  }
}

// A cell without a value is an empty field in CSV but null in JSON, and numbers stay unquoted in
// both. CSV rows end in CR LF, JSON lines in LF.
TEST(Formats, CsvAndJsonOfATable) {
  Table table;
  table.columns = {"date", "park", "runs"};
  table.rows.push_back({Cell::text("1991-04-08"), Cell::text("A, B"), Cell::number(9)});
  table.rows.push_back({Cell::text("1991-04-21"), Cell::text("C"), Cell::none()});
  EXPECT_EQ(csv_of(table), "date,park,runs\r\n1991-04-08,\"A, B\",9\r\n1991-04-21,C,\r\n");
  EXPECT_EQ(json_of(table), "[\n{\"date\": \"1991-04-08\", \"park\": \"A, B\", \"runs\": 9},\n"
                            "{\"date\": \"1991-04-21\", \"park\": \"C\", \"runs\": null}\n]\n");
  // Without rows the brackets still stand, so the output remains a valid, empty array.
  EXPECT_EQ(json_of(Table{{"a"}, {}}), "[\n]\n");
}

// The next-date cases step over the ends of 30-day and 31-day months, where the day returns to 01
// and the month moves on; October 6 is the plain step within a month.
TEST(Formats, DatesOf1991) {
  EXPECT_EQ(iso_date(4, 8), "1991-04-08");
  EXPECT_EQ(ics_date(10, 27), "19911027");
  EXPECT_EQ(ics_next_date(4, 30), "19910501");
  EXPECT_EQ(ics_next_date(8, 31), "19910901");
  EXPECT_EQ(ics_next_date(9, 30), "19911001");
  EXPECT_EQ(ics_next_date(10, 6), "19911007");
}

TEST(Requests, TheOptionsOfTheTeamProgram) {
  using F = Request::Format;
  using P = Request::Part;
  struct Case {
    std::vector<const char*> argv;
    F format;
    P part;
    std::string date;
    int game_of_day;
    // What the options did not use, in order, with argv[0] still in front. An unknown option such
    // as --help is passed on here, and so is "--" with all that follows it.
    std::vector<std::string> rest;
    std::string problem;  // a part of it
  };
  // Repeating a format is accepted, two different ones are a problem. After --game and its date, a
  // 2 is taken as the game of the day, but a 3 is not and stays among the rest.
  const std::vector<Case> cases = {
      {{"ALE-BAL"}, F::text, P::season, "", 0, {"ALE-BAL"}, ""},
      {{"ALE-BAL", "--csv"}, F::csv, P::season, "", 0, {"ALE-BAL"}, ""},
      {{"gamedays-team", "--json", "twins"},
       F::json,
       P::season,
       "",
       0,
       {"gamedays-team", "twins"},
       ""},
      {{"ALE-BAL", "--ics", "--ics"}, F::ics, P::season, "", 0, {"ALE-BAL"}, ""},
      {{"ALE-BAL", "--standings", "8/13"}, F::text, P::standings, "8/13", 0, {"ALE-BAL"}, ""},
      {{"ALE-BAL", "--game", "Aug 13", "2", "--csv"},
       F::csv,
       P::game,
       "Aug 13",
       2,
       {"ALE-BAL"},
       ""},
      {{"ALE-BAL", "--game", "8/13", "3"}, F::text, P::game, "8/13", 0, {"ALE-BAL", "3"}, ""},
      {{"ALW-MIN", "--postseason", "--json"}, F::json, P::postseason, "", 0, {"ALW-MIN"}, ""},
      {{"ALE-BAL", "--help"}, F::text, P::season, "", 0, {"ALE-BAL", "--help"}, ""},
      {{"gamedays-team", "--", "--csv"},
       F::text,
       P::season,
       "",
       0,
       {"gamedays-team", "--", "--csv"},
       ""},
      {{"ALE-BAL", "--csv", "--json"}, F::json, P::season, "", 0, {}, "one format at a time"},
      {{"ALE-BAL", "--standings"}, F::text, P::standings, "", 0, {}, "--standings needs a date"},
      {{"ALE-BAL", "--game", "8/13", "--postseason"},
       F::text,
       P::game,
       "8/13",
       0,
       {},
       "one part of the season at a time"},
      {{"ALE-BAL", "--ics", "--postseason"},
       F::ics,
       P::postseason,
       "",
       0,
       {},
       "--ics is a calendar of the season"},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const char* a : c.argv) args += std::string(a) + ' ';
    SCOPED_TRACE(args);
    // These arrays have no closing null pointer, so the reader has to stop by the count.
    const Request request = read_request(static_cast<int>(c.argv.size()), c.argv.data());
    // When a problem is expected, only its message is checked, which must fit on one line; the
    // row's other values are not compared.
    if (!c.problem.empty()) {
      EXPECT_NE(request.problem.find(c.problem), std::string::npos) << request.problem;
      EXPECT_EQ(request.problem.find('\n'), std::string::npos);
      continue;
    }
    EXPECT_EQ(request.problem, "");
    EXPECT_EQ(request.format, c.format);
    EXPECT_EQ(request.part, c.part);
    EXPECT_EQ(request.date, c.date);
    EXPECT_EQ(request.game_of_day, c.game_of_day);
    EXPECT_EQ(std::vector<std::string>(request.rest.begin(), request.rest.end()), c.rest);
  }
}

}  // namespace
}  // namespace gd::teams
