/*
 * Sorts the arguments in one pass into a format, a part of the season with its date, and the rest,
 * which keep their order. The first conflict or missing date ends the pass with a problem set, so
 * the other fields are then only partly filled. The date is a view into argv and is not parsed
 * here.
 */
#include "teams/requests.h"

#include <optional>

namespace gd::teams {
namespace {

std::optional<Request::Format> format_named(std::string_view option) {
  if (option == "--csv") return Request::Format::csv;
  if (option == "--json") return Request::Format::json;
  if (option == "--ics") return Request::Format::ics;
  return std::nullopt;
}

std::optional<Request::Part> part_named(std::string_view option) {
  if (option == "--standings") return Request::Part::standings;
  if (option == "--game") return Request::Part::game;
  if (option == "--postseason") return Request::Part::postseason;
  return std::nullopt;
}

}  // namespace

Request read_request(int argc, const char* const* argv) {
  Request request;
  std::string_view format_option, part_option;
  bool options_ended = false;
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view argument = argv[i];
    if (i == 0 || options_ended) {
      request.rest.push_back(argv[i]);
      continue;
    }
    // The "--" matches no option below, so it is itself passed on in rest, and so is everything
    // after it.
    if (argument == "--") options_ended = true;
    if (const auto format = format_named(argument)) {
      // The same format given twice is accepted, while a part given twice is refused below, since
      // each could bring its own date.
      if (!format_option.empty() && format_option != argument) {
        request.problem =
            std::string(format_option) + " and " + std::string(argument) + ": one format at a time";
        return request;
      }
      format_option = argument;
      request.format = *format;
    } else if (const auto part = part_named(argument)) {
      if (!part_option.empty()) {
        request.problem = std::string(part_option) + " and " + std::string(argument) +
                          ": one part of the season at a time";
        return request;
      }
      part_option = argument;
      request.part = *part;
      if (*part == Request::Part::postseason) continue;
      if (i + 1 >= argc || argv[i + 1] == nullptr) {
        request.problem = std::string(argument) + " needs a date (8/13, Aug 13, 1991-08-13)";
        return request;
      }
      request.date = argv[++i];
      if (*part == Request::Part::game && i + 1 < argc && argv[i + 1] != nullptr) {
        const std::string_view next = argv[i + 1];
        // Only an exact 1 or 2 is taken as the game's number: "--game 8/13 2" sets 2, while in
        // "--game 8/13 twins" the last word is left for rest.
        if (next == "1" || next == "2") {
          request.game_of_day = next[0] - '0';
          ++i;
        }
      }
    } else {
      request.rest.push_back(argv[i]);
    }
  }
  // Checked after the loop because the format and the part may come in either order.
  if (request.format == Request::Format::ics && request.part != Request::Part::season) {
    request.problem = "--ics is a calendar of the season; " + std::string(part_option) +
                      " is text, --csv or --json";
  }
  return request;
}

}  // namespace gd::teams
