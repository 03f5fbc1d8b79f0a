/*
 * Writes records as text that other programs read. csv_of and json_of walk a table row by row and
 * pass names and texts through csv_field or json_string, while number cells are written unquoted
 * in JSON. For iCalendar, ics_text escapes a value before it is put in a content line, and
 * ics_line then folds the finished line, so that the octets added by escaping are counted.
 */
#include "teams/formats.h"

#include <array>
#include <cstdio>

namespace gd::teams {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// RFC 5545, 3.1: a content line is folded so that no line is longer than 75 octets, the
// line end not counted.
constexpr std::size_t kFoldOctets = 75;

// 8 gives "08"; only the last two digits of a longer number are kept.
std::string two_digits(int number) {
  return std::string(1, static_cast<char>('0' + number / 10 % 10)) +
         static_cast<char>('0' + number % 10);
}

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    // A quote inside the field is doubled, so 6" tall becomes "6"" tall".
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, or where char is signed the octets of UTF-8 characters would be negative and pass
    // for control characters below.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          std::array<char, 8> escape{};
          std::snprintf(escape.data(), escape.size(), "\\u%04x", byte);
          out += escape.data();
        } else {
          out += c;
        }
    }
  }
  return out + '"';
}

std::string ics_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ';': out += "\\;"; break;
      case ',': out += "\\,"; break;
      case '\n': out += "\\n"; break;
      // Dropped, so that a CR LF pair becomes one "\n" and not two.
      case '\r': break;
      default: out += c;
    }
  }
  return out;
}

std::string ics_line(std::string_view line) {
  std::string out;
  std::size_t limit = kFoldOctets;  // the first line's; a continued line's blank takes one
  while (line.size() > limit) {
    // line[cut] would begin the next piece. If it lies inside a character, the cut moves back to
    // that character's start: a two-octet character at 74 and 75 goes whole to the next line,
    // leaving 74 octets here.
    std::size_t cut = limit;
    while (cut > 0 && is_utf8_continuation(line[cut])) --cut;
    out += line.substr(0, cut);
    out += kCrLf;
    out += ' ';
    line.remove_prefix(cut);
    limit = kFoldOctets - 1;
  }
  out += line;
  out += kCrLf;
  return out;
}

std::string csv_of(const Table& table) {
  std::string out;
  const auto row = [&](const auto& cells, const auto& text_of) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) out += ',';
      out += csv_field(text_of(cells[i]));
    }
    out += kCrLf;
  };
  row(table.columns, [](std::string_view name) { return name; });
  for (const std::vector<Cell>& cells : table.rows) {
    row(cells, [](const Cell& cell) { return std::string_view(cell.value); });
  }
  return out;
}

std::string json_of(const Table& table) {
  std::string out = "[";
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    // The comma goes before each record but the first, so none trails the last; a table without
    // rows gives "[", a line end and "]".
    out += r == 0 ? "\n{" : ",\n{";
    const std::vector<Cell>& cells = table.rows[r];
    // A cell beyond the columns has no name to be written under and is left out.
    for (std::size_t i = 0; i < cells.size() && i < table.columns.size(); ++i) {
      if (i > 0) out += ", ";
      out += json_string(table.columns[i]);
      out += ": ";
      switch (cells[i].kind) {
        case Cell::Kind::none: out += "null"; break;
        // Written unchecked: the cell must already hold a valid JSON number, true or false.
        case Cell::Kind::number: out += cells[i].value; break;
        case Cell::Kind::text: out += json_string(cells[i].value); break;
      }
    }
    out += '}';
  }
  return out + "\n]\n";
}

std::string iso_date(int month, int day) {
  return "1991-" + two_digits(month) + "-" + two_digits(day);
}

std::string ics_date(int month, int day) { return "1991" + two_digits(month) + two_digits(day); }

// Apr 30 gives "19910501": a day past the month's end becomes the first of the next. February has
// 28 days, as the year is fixed at 1991.
std::string ics_next_date(int month, int day) {
  constexpr std::array<int, 13> kDays = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  ++day;
  if (month >= 1 && month <= 12 && day > kDays[static_cast<std::size_t>(month)]) {
    day = 1;
    ++month;
  }
  return ics_date(month, day);
}

}  // namespace gd::teams
