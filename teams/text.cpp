/*
 * Builds the strings that pages are put together from: padding and line breaking, a folded form
 * for comparing typed text, and dates, counts and records in words. The functions keep no state
 * between calls. Widths count bytes, and padding leaves text that is already too long uncut.
 */
#include "teams/text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace gd::teams {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

}  // namespace

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::string indented(std::size_t indent, std::string_view text) {
  return blanks(indent) + std::string(text);
}

std::string padded(std::string text, std::size_t width) {
  // Taking the larger size keeps resize from cutting: 9 characters at width 7 stay 9.
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

std::string right_aligned(const std::string& text, std::size_t width) {
  // Sizes are unsigned, so without the test a text longer than the width would wrap to a huge
  // count.
  return blanks(width > text.size() ? width - text.size() : 0) + text;
}

std::string without_trailing_blanks(std::string text) {
  // With nothing but blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::string_view rest = text;
  // A word ending in '.' ends a sentence only where the text has two blanks or a line end
  // after it; after an abbreviation ("St. Louis", "Dave J. Schmidt") one blank stays one.
  bool sentence_ended = false;
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(" \n");
    if (start == std::string_view::npos) break;
    const std::string_view space = rest.substr(0, start);
    // Until the end of this pass the flag still speaks of the previous word.
    sentence_ended = sentence_ended && (space.size() >= 2 || space.find('\n') != space.npos);
    rest.remove_prefix(start);
    const std::string_view word = rest.substr(0, rest.find_first_of(" \n"));
    rest.remove_prefix(word.size());
    const std::size_t gap = line.empty() ? 0 : sentence_ended ? 2 : 1;
    // At width 10, "One two." and "Six" need 8 + 2 + 3 = 13, so "Six" starts a new line. An empty
    // line takes any word, so one longer than the width stands alone, unbroken.
    if (!line.empty() && line.size() + gap + word.size() > width) {
      lines.push_back(std::move(line));
      // A moved-from string has unspecified contents, so it is emptied before the word goes in.
      line.clear();
    } else {
      line += blanks(gap);
    }
    line += word;
    sentence_ended = word.ends_with('.');
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    // Looks at the text so far, not the position: empty parts at the front get no separator, later
    // ones do.
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

std::string folded(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      // An empty result or a blank at its end drops this one, so at most one blank is left to
      // remove after the loop.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      // A negative char would be undefined behaviour in tolower, hence the cast.
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string_view month_name(int month) {
  if (month < 1 || month > 12) return "?";
  return kMonths[static_cast<std::size_t>(month - 1)];
}

std::string short_date(int month, int day) {
  return std::string(month_name(month).substr(0, 3)) + " " + std::to_string(day);
}

std::string numeric_date(int month, int day) {
  return std::to_string(month) + "/" + std::to_string(day);
}

std::string with_thousands(unsigned long number) {
  // Built by appending: gcc 12 takes an insert into a short string for an overlapping copy.
  const std::string digits = std::to_string(number);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma precedes a digit when the digits left are a multiple of three: 4001526 gets them at
    // i = 1 and i = 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string ordinal(int number) {
  const int tens = number % 100 / 10, ones = number % 10;
  // The tens digit is tested first, so 11 and 112 take "th" while 21 takes "st".
  const char* suffix = tens == 1   ? "th"
                       : ones == 1 ? "st"
                       : ones == 2 ? "nd"
                       : ones == 3 ? "rd"
                                   : "th";
  return std::to_string(number) + suffix;
}

std::string games_text(int halves) {
  // Half games keep the count whole: 13 gives "6.5", and 1 gives "0.5 games".
  std::string count = std::to_string(halves / 2) + (halves % 2 != 0 ? ".5" : "");
  return count + (halves == 2 ? " game" : " games");
}

std::string record_text(int wins, int losses) {
  return std::to_string(wins) + "-" + std::to_string(losses);
}

std::string league_and_division(const Team& team) {
  return std::string(team.league) + " League " + std::string(team.division);
}

std::string short_division(const Team& team) {
  return std::string(team.league == "American" ? "AL " : "NL ") + std::string(team.division);
}

}  // namespace gd::teams
