// Records for other programs: a table of named fields written as CSV (RFC 4180) or as JSON,
// and the escaping and folding that CSV, JSON and iCalendar (RFC 5545) text needs. Pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gd::teams {

// A field's value: none (an empty CSV field, JSON null), a text, or a number or truth value
// (written bare in JSON).
struct Cell {
  enum class Kind { none, text, number };
  Kind kind = Kind::none;
  std::string value;

  static Cell text(std::string value) { return {Kind::text, std::move(value)}; }
  static Cell number(long value) { return {Kind::number, std::to_string(value)}; }
  // A number as written: "0.574", "3.5".
  static Cell decimal(std::string value) { return {Kind::number, std::move(value)}; }
  static Cell boolean(bool value) { return {Kind::number, value ? "true" : "false"}; }
  static Cell none() { return {}; }
};

// Rows of the same named fields, in the order of `columns`.
struct Table {
  std::vector<std::string_view> columns;
  std::vector<std::vector<Cell>> rows;
};

// A header row, then a row a record, each ended by CR LF; a field in double quotes only where
// it holds a comma, a double quote (doubled), a CR or an LF.
std::string csv_of(const Table& table);
// An array of objects, one a row, the columns as their names, a row a line.
std::string json_of(const Table& table);

// One CSV field, quoted only where it must be.
std::string csv_field(std::string_view text);
// A JSON string with its quotes: '"', '\' and the control characters escaped, the rest (UTF-8
// included) as it is.
std::string json_string(std::string_view text);
// An iCalendar TEXT value: '\', ';' and ',' escaped with '\', a line end as "\n".
std::string ics_text(std::string_view text);
// An iCalendar content line, folded: at most 75 octets a line, each continued line begun with
// a blank, never inside a UTF-8 character, each line ended by CR LF.
std::string ics_line(std::string_view line);

// "1991-04-08".
std::string iso_date(int month, int day);
// "19910408", an iCalendar DATE; the day after it, for an all-day event's end.
std::string ics_date(int month, int day);
std::string ics_next_date(int month, int day);

}  // namespace gd::teams
