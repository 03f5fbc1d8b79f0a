// Finding a line of the season: the dates people type, the first game on or after one, the
// search over the lines as shown, and the one-line entry that asks for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teams/pages.h"
#include "teams/schedule.h"

namespace {

using gd::teams::Date;
using gd::teams::ParsedDate;
using Problem = gd::teams::ParsedDate::Problem;

TEST(TeamDates, EveryWayOfWritingADateReadsTheSameDay) {
  struct Case {
    const char* text;
    // Compared only when the problem is none; the zeros in the failing cases are fillers.
    int month, day;
    Problem problem;
  };
  // The refusals differ in kind. A well-formed date with an impossible month or day is
  // no_such_day, and a real day outside 1991 is other_year, with "92" read as a two-digit year.
  // Anything else is not_a_date: mixed separators, a trailing slash, a month cut to "Au", or a
  // number too long, so that twenty digits must not overflow into a valid month.
  const Case cases[] = {
      {"8/13", 8, 13, Problem::none},
      {"Aug 13", 8, 13, Problem::none},
      {"August 13", 8, 13, Problem::none},
      {"13 Aug", 8, 13, Problem::none},
      {"1991-08-13", 8, 13, Problem::none},
      {"  aug   13 ", 8, 13, Problem::none},
      {"AUG. 13", 8, 13, Problem::none},
      {"13 august 1991", 8, 13, Problem::none},
      {"Aug 13, 1991", 8, 13, Problem::none},
      {"8/13/91", 8, 13, Problem::none},
      {"8/13/1991", 8, 13, Problem::none},
      {"8-13", 8, 13, Problem::none},
      {"Sept 30", 9, 30, Problem::none},
      {"10/6", 10, 6, Problem::none},
      {"oct 06", 10, 6, Problem::none},
      {"4/1", 4, 1, Problem::none},
      {"Feb 29", 0, 0, Problem::no_such_day},  // 1991 was no leap year
      {"13/1", 0, 0, Problem::no_such_day},
      {"4/31", 0, 0, Problem::no_such_day},
      {"0/5", 0, 0, Problem::no_such_day},
      {"1991-13-01", 0, 0, Problem::no_such_day},
      {"1990-08-13", 0, 0, Problem::other_year},
      {"8/13/92", 0, 0, Problem::other_year},
      {"Aug 13 1990", 0, 0, Problem::other_year},
      {"", 0, 0, Problem::not_a_date},
      {"Detroit", 0, 0, Problem::not_a_date},
      {"13", 0, 0, Problem::not_a_date},
      {"Au 13", 0, 0, Problem::not_a_date},
      {"Aug", 0, 0, Problem::not_a_date},
      {"8/13/", 0, 0, Problem::not_a_date},
      {"8/13-91", 0, 0, Problem::not_a_date},
      {"123/4", 0, 0, Problem::not_a_date},
      {"Aug 13 Sep", 0, 0, Problem::not_a_date},
      {"99999999999999999999/1", 0, 0, Problem::not_a_date},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const ParsedDate parsed = gd::teams::parse_date(c.text);
    EXPECT_EQ(parsed.problem, c.problem);
    if (c.problem == Problem::none) {
      EXPECT_EQ(parsed.date.month, c.month);
      EXPECT_EQ(parsed.date.day, c.day);
    }
  }
}

// Dereferences the lookup unchecked, so a program passed here must exist.
const gd::teams::Team& team(std::string_view program) { return *gd::teams::find_team(program); }

// The false asks for the long form, the one used at 80 columns. An index outside the season throws
// through at().
std::string line_text(const std::vector<gd::teams::SeasonLine>& lines, std::size_t item) {
  return gd::teams::season_line_text(lines.at(item), false);
}

TEST(TeamDates, ADateGoesToItsFirstLineOrTheNextDatesAndOutsideTheSeasonSaysSo) {
  struct Case {
    const char* program;
    const char* text;
    std::string line_starts;  // empty: no line
    std::string note;
  };
  // There are three outcomes: a line without a note when the date has one, a line with a note when
  // the next date stands in for it, and a note alone when the text is no usable date or lies
  // outside the season.
  const Case cases[] = {
      {"ALW-MIN", "10/6", "Sun Oct  6", ""},
      {"ALW-MIN", "10/27", "", "Oct 27 is past the regular season"},
      {"ALW-MIN", "3/30", "", "Mar 30 is before the regular season"},
      {"ALW-MIN", "Feb 30", "", "There is no such day"},
      {"ALW-MIN", "1990-08-13", "", "The season here is 1991's"},
      {"ALW-MIN", "soon", "", "Not a date: 8/13, Aug 13 or 1991-08-13"},
      // The Orioles' first is Apr 8; the season's first day is theirs too.
      {"ALE-BAL", "Apr 8", "Mon Apr  8", ""},
      {"ALE-BAL", "Apr 9", "Wed Apr 10", "No game on Apr 9: next Apr 10"},
      // A date whose first line is a game not played there comes to that line.
      {"ALE-BAL", "4/21", "Sun Apr 21  vs  Texas Rangers         Day    Postponed", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.text);
    const auto lines = gd::teams::season_lines(team(c.program));
    const gd::teams::DateGoal goal = gd::teams::find_date(lines, c.text);
    EXPECT_EQ(goal.note, c.note);
    // A note has to fit the narrowest screen, 40 columns. The longest refusal here, "Not a date:
    // 8/13, Aug 13 or 1991-08-13", takes 38.
    EXPECT_LE(goal.note.size(), 40u);
    EXPECT_EQ(goal.item.has_value(), !c.line_starts.empty());
    if (goal.item) {
      EXPECT_TRUE(line_text(lines, *goal.item).starts_with(c.line_starts))
          << line_text(lines, *goal.item);
      ASSERT_TRUE(goal.date.has_value());
      // The first such line: none before it is at the date or later.
      if (*goal.item > 0) {
        const Date before = gd::teams::date_of(lines[*goal.item - 1]);
        // Month * 100 + day orders dates within one year, as a day is always below 100: Apr 21 is
        // 421 and Oct 6 is 1006. The strict comparison also rules out landing on the second of two
        // games on one day.
        EXPECT_LT(before.month * 100 + before.day, goal.date->month * 100 + goal.date->day);
      }
    }
  }
}

// Every date of the season, for every team, comes to the first line at that date or later.
TEST(TeamDates, EveryDayOfTheSeasonComesToTheFirstLineFromIt) {
  for (const gd::teams::Team& each : gd::teams::teams()) {
    SCOPED_TRACE(std::string(each.program));
    const auto lines = gd::teams::season_lines(each);
    for (int month = 4; month <= 10; ++month) {
      // Counts to 31 in every month, so dates that don't exist, such as 4/31, are asked for as
      // well.
      for (int day = 1; day <= 31; ++day) {
        const gd::teams::DateGoal goal =
            gd::teams::find_date(lines, std::to_string(month) + "/" + std::to_string(day));
        // Dates that don't exist or lie outside the season lead to no line, and the test above
        // covers their notes.
        if (!goal.item) continue;
        const int wanted = month * 100 + day;
        const Date at = gd::teams::date_of(lines[*goal.item]);
        ASSERT_GE(at.month * 100 + at.day, wanted) << month << "/" << day;
        if (*goal.item > 0) {
          const Date before = gd::teams::date_of(lines[*goal.item - 1]);
          ASSERT_LT(before.month * 100 + before.day, wanted) << month << "/" << day;
        }
        // The note is empty exactly when the line found is on the day asked for. If the line is
        // later, the note has to say so.
        EXPECT_EQ(goal.note.empty(), at.month * 100 + at.day == wanted);
      }
    }
  }
}

TEST(TeamSearch, ATextFindsTheNextLineHoldingItAsShownOnEitherWidth) {
  const auto lines = gd::teams::season_lines(team("ALW-MIN"));
  struct Case {
    const char* text;
    // The search starts beyond this line and comes to the line itself last, after going round.
    // This is why "Oct 6" from the last line finds that same line and counts as wrapped.
    std::size_t from;
    bool forward;
    std::string line_part;  // what the found line holds; empty: none found
    bool wrapped;
  };
  // Case and the number of blanks don't matter: "oct  6" and "Oct 6" both find "Sun Oct  6". Text
  // of the short form counts too, so "DET" and "10/6" match lines whose long form, the one checked
  // below, holds neither. An empty text finds nothing.
  const Case cases[] = {
      {"Detroit", 0, true, "Detroit Tigers", false},
      {"detroit", 0, true, "Detroit Tigers", false},
      {"DET", 0, true, "Detroit Tigers", false},  // the 40-column form's short name
      {"Oct 6", 0, true, "Sun Oct  6", false},
      {"oct  6", 0, true, "Sun Oct  6", false},
      {"10/6", 0, true, "Sun Oct  6", false},
      {"(10)", 0, true, "(10)", false},
      {"Postponed", 0, true, "Postponed", false},
      {"Oct 6", lines.size() - 1, true, "Sun Oct  6", true},  // only the last line: itself
      {"Mon Apr  8", 5, true, "", false},                     // the Twins began on Apr 9
      {"Tue Apr  9", 5, true, "Tue Apr  9", true},
      {"Tue Apr  9", 5, false, "Tue Apr  9", false},
      {"Sun Oct  6", 3, false, "Sun Oct  6", true},
      {"xyzzy", 0, true, "", false},
      {"", 0, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" from " + std::to_string(c.from));
    const gd::teams::Found found = gd::teams::find_text(lines, c.from, c.text, c.forward);
    EXPECT_EQ(found.item.has_value(), !c.line_part.empty());
    // With nothing found there is no line to compare, and the case's wrapped value goes unchecked.
    if (!found.item) continue;
    EXPECT_NE(line_text(lines, *found.item).find(c.line_part), std::string::npos)
        << line_text(lines, *found.item);
    EXPECT_EQ(found.wrapped, c.wrapped);
  }
}

// n after /Detroit walks every Detroit game in order, once round, then says it wrapped.
TEST(TeamSearch, RepeatingASearchWalksEveryLineHoldingItAndWraps) {
  const auto lines = gd::teams::season_lines(team("ALW-MIN"));
  // The expected lines come from a plain scan of the long form, without find_text, so the search
  // isn't measured against itself.
  std::vector<std::size_t> expected;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (line_text(lines, i).find("Detroit") != std::string::npos) expected.push_back(i);
  }
  // An ASSERT, as the loop below would check nothing on an empty list, and front() and back() need
  // an element.
  ASSERT_EQ(expected.size(), 12u);
  std::size_t at = 0;
  for (const std::size_t item : expected) {
    const gd::teams::Found found = gd::teams::find_text(lines, at, "Detroit", true);
    ASSERT_EQ(found.item, item);
    EXPECT_FALSE(found.wrapped);
    EXPECT_EQ(gd::teams::search_note(found, "Detroit", true), "");
    at = item;
  }
  // Here at is the last Detroit game, so one more search forward has to go round to the first. The
  // search back from the first goes round the other way.
  const gd::teams::Found round = gd::teams::find_text(lines, at, "Detroit", true);
  EXPECT_EQ(round.item, expected.front());
  EXPECT_EQ(gd::teams::search_note(round, "Detroit", true),
            "Passed the last game, on from the first");
  const gd::teams::Found back = gd::teams::find_text(lines, expected.front(), "Detroit", false);
  EXPECT_EQ(back.item, expected.back());
  EXPECT_EQ(gd::teams::search_note(back, "Detroit", false),
            "Passed the first game, on from the last");
  // A Found without an item gives the "Not found" note, which repeats the text searched for.
  EXPECT_EQ(gd::teams::search_note({}, "xyzzy", true), "Not found: xyzzy");
}

TEST(TeamPrompt, PrintableTextBackspaceEnterAndEsc) {
  using gd::pc::PcKey;
  using gd::teams::Edit;
  using gd::teams::Prompt;
  using namespace gd::pc::key_codes;
  struct Case {
    const char* what;
    std::vector<PcKey> keys;
    std::string text;
    Edit last;
  };
  // A key is a character with a scan code. Left has character 0, while the grey Home carries a
  // mark in its place, so the prompt must not take that mark for typed text.
  const PcKey enter{kCarriageReturn, kScanEnter}, esc{kEscape, kScanEscape},
      backspace{kBackspace, kScanBackspace}, left{0, kScanLeft}, grey_home{kGreyKeyMark, kScanHome};
  // Typed characters get scan code 0, so the prompt has to go by the character alone. The cast is
  // needed because char may be signed and braces refuse a narrowing conversion.
  const auto typed = [](std::string_view text) {
    std::vector<PcKey> keys;
    for (const char c : text) keys.push_back({static_cast<std::uint8_t>(c), 0});
    return keys;
  };
  // Takes the keys by value, so the additions go into its own copy.
  const auto with = [](std::vector<PcKey> keys, std::initializer_list<PcKey> more) {
    keys.insert(keys.end(), more);
    return keys;
  };
  // Esc and Ctrl+C leave "Det" in the prompt, so a caller has to go by the returned Edit to know
  // the entry was dropped. Backspace on an empty text does nothing and the entry goes on.
  const std::vector<Case> cases = {
      {"typed and taken", with(typed("8/13"), {enter}), "8/13", Edit::taken},
      {"Backspace", with(typed("8/14"), {backspace, PcKey{'3', 0}, enter}), "8/13", Edit::taken},
      {"Backspace on nothing", {backspace, backspace}, "", Edit::going_on},
      {"Esc drops it", with(typed("Det"), {esc}), "Det", Edit::dropped},
      {"Ctrl+C drops it", with(typed("Det"), {PcKey{control_of('C'), kScanC}}), "Det",
       Edit::dropped},
      {"cursor keys and controls type nothing",
       with(typed("a"), {left, grey_home, PcKey{control_of('A'), kScanA}, PcKey{0x81, 0}}), "a",
       Edit::going_on},
      {"at most the room", typed("1234567"), "12345", Edit::going_on},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prompt prompt{Prompt::Asks::search, ""};
    Edit last = Edit::going_on;
    // The 5 is the room for text: of "1234567" only "12345" stays, and the extra keys neither end
    // the entry nor push out earlier ones. Only the last key's result is kept for the check.
    for (const PcKey key : c.keys) last = gd::teams::edit_prompt(prompt, key, 5);
    EXPECT_EQ(prompt.text, c.text);
    EXPECT_EQ(last, c.last);
  }
}

// The keys' page names every key on both widths, each row within the layout (on 80 columns
// the last column free, as on the schedule's lines).
TEST(TeamHelp, TheKeysPageNamesEveryKeyAndFitsBothWidths) {
  for (const gd::teams::Layout layout : {gd::teams::Layout{80, 24}, gd::teams::Layout{40, 25}}) {
    SCOPED_TRACE(std::to_string(layout.columns));
    const gd::teams::Schedule schedule(team("ALW-MIN"), layout);
    const gd::teams::Page page = gd::teams::help_screen(schedule);
    ASSERT_EQ(page.rows.size(), static_cast<std::size_t>(layout.rows));
    // At 40 columns a row may fill the whole width, while at 80 it must stop at 79.
    const std::size_t most = layout.columns < 80 ? 40 : 79;
    std::string all;
    for (const std::string& row : page.rows) {
      EXPECT_LE(row.size(), most) << row;
      // Each row loses its indent and gains a newline, so a key at the start of a row can be
      // searched for as "\nD ". In a blank row find_first_not_of returns npos, which min cuts to
      // the row's size, as substr would throw on it.
      all += row.substr(std::min(row.find_first_not_of(' '), row.size())) + "\n";
    }
    EXPECT_NE(page.rows[0].find("1991 Keys"), std::string::npos);
    // Single letters are looked for with the newline before and a blank after, since a bare "D"
    // would also be found inside other words.
    for (const char* key : {"Down, J / Up, K", "PgDn, Space", "PgUp, B", "Home, g / End, G", "\nD ",
                            "\n/ ", "n / N", "\nS ", "\nT ", "?, h, F1", "Esc, Q", "Any key"}) {
      EXPECT_NE(all.find(key), std::string::npos) << key;
    }
    // The phrase is checked in two pieces, so a row break between them does no harm on the narrow
    // page.
    EXPECT_NE(all.find("after the"), std::string::npos);
    EXPECT_NE(all.find("page's last date"), std::string::npos);
  }
}

}  // namespace
