/*
 * Reads a typed date by cutting it into words and matching their number and kinds against three
 * shapes: year first with dashes, month/day with slashes or dashes, and a month's name beside a
 * day. Once a shape's separators match, its branch settles the answer and later shapes are not
 * tried. The numbers found then pass one common check of year, month and day, which tells an
 * impossible day from another year's date.
 */
#include "teams/date_parse.h"

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "teams/text.h"

namespace gd::teams {
namespace {

constexpr int kSeasonYear = 1991;
// February has 28 days, as 1991 is no leap year.
constexpr std::array<int, 12> kDaysIn = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The text cut into words: runs of letters, runs of digits, each separator its own word
// ('/', '-'); blanks, commas and periods only part words.
struct Word {
  std::string text;
  bool digits;
};

std::vector<Word> words_of(std::string_view text) {
  std::vector<Word> words;
  for (std::size_t at = 0; at < text.size();) {
    // The cast matters: isalpha, isdigit and tolower are undefined for the negative values a plain
    // char can hold.
    const auto c = static_cast<unsigned char>(text[at]);
    if (std::isalpha(c) || std::isdigit(c)) {
      const bool digits = std::isdigit(c) != 0;
      std::string word;
      while (at < text.size()) {
        const auto d = static_cast<unsigned char>(text[at]);
        // A run also ends where letters meet digits, so "13Aug" gives "13" and "aug".
        if (digits ? !std::isdigit(d) : !std::isalpha(d)) break;
        word += static_cast<char>(std::tolower(d));
        ++at;
      }
      words.push_back({std::move(word), digits});
    } else {
      if (c == '/' || c == '-') words.push_back({std::string(1, static_cast<char>(c)), false});
      ++at;
    }
  }
  return words;
}

// The digit limit, 2 or 4 in the calls below, also keeps stoi from overflowing.
std::optional<int> number_of(const Word& word, std::size_t most_digits) {
  if (!word.digits || word.text.size() > most_digits) return std::nullopt;
  return std::stoi(word.text);
}

// "aug", "august", "sept": a month's name or its beginning, three letters at least.
std::optional<int> month_of(const Word& word) {
  if (word.digits || word.text.size() < 3) return std::nullopt;
  for (int month = 1; month <= 12; ++month) {
    std::string name(month_name(month));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.starts_with(word.text)) return month;
  }
  return std::nullopt;
}

bool is_year(int year) { return year == kSeasonYear || year == kSeasonYear % 100; }

ParsedDate checked(int month, int day, std::optional<int> year) {
  // The year is tested first, so 2/30/1990 is reported as another year, not as a missing day.
  if (year && !is_year(*year)) return {{0, 0}, ParsedDate::Problem::other_year};
  // The month's range must be tested before it indexes kDaysIn.
  if (month < 1 || month > 12 || day < 1 || day > kDaysIn[static_cast<std::size_t>(month - 1)]) {
    return {{0, 0}, ParsedDate::Problem::no_such_day};
  }
  return {{month, day}, ParsedDate::Problem::none};
}

bool is(const Word& word, char separator) { return word.text == std::string(1, separator); }

}  // namespace

ParsedDate parse_date(std::string_view text) {
  const std::vector<Word> w = words_of(text);
  const ParsedDate none{{0, 0}, ParsedDate::Problem::not_a_date};
  const auto number = [&](std::size_t i, std::size_t digits) {
    return i < w.size() ? number_of(w[i], digits) : std::nullopt;
  };
  // 1991-08-13
  if (w.size() == 5 && w[0].text.size() == 4 && is(w[1], '-') && is(w[3], '-')) {
    const auto year = number(0, 4), month = number(2, 2), day = number(4, 2);
    if (year && month && day) return checked(*month, *day, year);
    return none;
  }
  // 8/13, 8/13/91, 8/13/1991, 8-13
  if ((w.size() == 3 || w.size() == 5) && (is(w[1], '/') || is(w[1], '-'))) {
    const auto month = number(0, 2), day = number(2, 2);
    if (!month || !day) return none;
    if (w.size() == 3) return checked(*month, *day, std::nullopt);
    const auto year = number(4, 4);
    // Both separators must be the same: "8/13-91" is no date.
    if (!is(w[3], w[1].text[0]) || !year) return none;
    return checked(*month, *day, year);
  }
  // Aug 13, August 13 1991; 13 Aug, 13 August 1991
  if (w.size() == 2 || w.size() == 3) {
    std::optional<int> month = month_of(w[0]), day = number(1, 2);
    // No month in the first word, so the order is turned round: "13 Aug" takes its month from the
    // second word and its day from the first.
    if (!month) {
      month = month_of(w[1]);
      day = number(0, 2);
    }
    if (!month || !day) return none;
    if (w.size() == 2) return checked(*month, *day, std::nullopt);
    const auto year = number(2, 4);
    if (!year) return none;
    return checked(*month, *day, year);
  }
  return none;
}

}  // namespace gd::teams
