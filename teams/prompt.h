// The one-line entry of the pages' questions (a date, a text to search for) on the last row:
// printable characters, Backspace, Enter to take it, Esc to drop it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/pc/keys.h"

namespace gd::teams {

struct Prompt {
  enum class Asks { date, search };
  Asks asks;
  std::string text;

  std::string_view label() const { return asks == Asks::date ? "Date: " : "/"; }
};

enum class Edit { going_on, taken, dropped };
// `key` applied to the prompt's text, which holds at most `most` characters.
Edit edit_prompt(Prompt& prompt, pc::PcKey key, std::size_t most);

}  // namespace gd::teams
