// The keys of the team pages and what each does.
#pragma once

#include <cstddef>

#include "console/pc/keys.h"

namespace gd::teams {

// What a key does to the screens.
enum class PageKey {
  none,
  next,
  previous,
  first,  // the first game, on the first page
  last,   // the last game, on its page
  line_forward,
  line_back,
  season,
  standings,
  open,  // the current game (Enter)
  go_to_date,
  search,
  search_forward,  // again, as the last search
  search_back,
  help,
  postseason,  // the team's postseason games (P)
  quit
};
PageKey page_key_of(pc::PcKey key);
// The page shown after `key` on page `page` of `count` (count >= 1); the first and the last
// page are the ends, nothing wraps.
std::size_t page_after(PageKey key, std::size_t page, std::size_t count);

}  // namespace gd::teams
