// schedule_convert: turns Retrosheet's 1991SKED.TXT into teams/data/schedule1991.txt.
//
//   schedule_convert 1991SKED.TXT teams/data/schedule1991.txt
//
// Run by hand when the source changes; the build reads only the data file it writes.
// Any line it cannot represent faithfully stops it, with the line's number, and the
// output is then left untouched.

#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/schedule_format.h"

namespace {

constexpr std::string_view kUsage = "usage: schedule_convert RETROSHEET_SKED_FILE DATA_FILE\n";

struct Conversion {
  std::vector<std::string> lines;
  bool ok = true;
};

// The line as a game, refused also when it goes back in time: the build relies on the
// data file being in date order.
gd::tools::ParsedLine read_game(std::string_view line, int last_date) {
  gd::tools::ParsedLine parsed = gd::tools::parse_retrosheet_line(line);
  if (parsed.game && gd::tools::date_order(*parsed.game) < last_date)
    return {std::nullopt, "not in date order"};
  return parsed;
}

Conversion convert(std::istream& source, const std::string& source_name) {
  Conversion result;
  std::string line;
  int last_date = 0;
  for (int number = 1; std::getline(source, line); ++number) {
    const gd::tools::ParsedLine parsed = read_game(line, last_date);
    if (!parsed.game) {
      std::cerr << "schedule_convert: " << source_name << ":" << number << ": " << parsed.error
                << "\n";
      result.ok = false;
      return result;
    }
    last_date = gd::tools::date_order(*parsed.game);
    result.lines.push_back(gd::tools::format_data_line(*parsed.game));
  }
  if (result.lines.empty()) {
    std::cerr << "schedule_convert: " << source_name << ": no games\n";
    result.ok = false;
  }
  return result;
}

bool write_data_file(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << gd::tools::data_file_header();
  for (const std::string& line : lines) out << line << '\n';
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string source_name = argv[1];
  std::ifstream source(source_name, std::ios::binary);
  if (!source) {
    std::cerr << "schedule_convert: cannot read " << source_name << "\n";
    return 1;
  }
  const Conversion conversion = convert(source, source_name);
  if (!conversion.ok) return 1;
  if (!write_data_file(argv[2], conversion.lines)) {
    std::cerr << "schedule_convert: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "schedule_convert: " << conversion.lines.size() << " games written to " << argv[2]
            << "\n";
  return 0;
}
