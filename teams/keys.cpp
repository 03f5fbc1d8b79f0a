/*
 * Turns a key press into what it asks of the screens, and works out which page such a request
 * leads to. Both functions depend on their arguments alone: page_key_of gives a PageKey, which
 * page_after applies to a page index counted from 0.
 */
#include "teams/keys.h"

#include <algorithm>

namespace gd::teams {

using namespace pc::key_codes;

PageKey page_key_of(pc::PcKey key) {
  // Extended keys come with 0 or, from the grey block of an enhanced keyboard, 224.
  if (key.character == 0 || key.character == kGreyKeyMark) {
    // An extended key is told by its scan code; the character just marks it as one.
    switch (key.scan) {
      case kScanPageDown: return PageKey::next;
      case kScanPageUp: return PageKey::previous;
      case kScanHome: return PageKey::first;
      case kScanEnd: return PageKey::last;
      case kScanDown: return PageKey::line_forward;
      case kScanUp: return PageKey::line_back;
      case kScanF1: return PageKey::help;
      default: return PageKey::none;
    }
  }
  // Case matters for g and n, where the capital goes the other way; the other letters do the same
  // in both cases.
  switch (key.character) {
    case ' ': return PageKey::next;
    case kCarriageReturn: return PageKey::open;
    case 'g': return PageKey::first;
    case 'G': return PageKey::last;
    case 'b':
    case 'B':
    case kBackspace: return PageKey::previous;
    case 'j':
    case 'J': return PageKey::line_forward;
    case 'k':
    case 'K': return PageKey::line_back;
    case 's':
    case 'S': return PageKey::season;
    case 't':
    case 'T': return PageKey::standings;
    case 'd':
    case 'D': return PageKey::go_to_date;
    case '/': return PageKey::search;
    case 'n': return PageKey::search_forward;
    case 'N': return PageKey::search_back;
    case '?':
    case 'h':
    case 'H': return PageKey::help;
    case 'p':
    case 'P': return PageKey::postseason;
    case kEscape:
    case 'q':
    case 'Q':
    case control_of('C'): return PageKey::quit;
    default: return PageKey::none;
  }
}

std::size_t page_after(PageKey key, std::size_t page, std::size_t count) {
  // Without the test a count of 0 would wrap to a huge last page. A page past the end is brought
  // back first: page 12 of 11 becomes 10, and previous then gives 9.
  const std::size_t last = count == 0 ? 0 : count - 1;
  page = std::min(page, last);
  switch (key) {
    case PageKey::next: return std::min(page + 1, last);
    case PageKey::previous: return page == 0 ? 0 : page - 1;
    case PageKey::first: return 0;
    case PageKey::last: return last;
    default: return page;  // the other keys turn no page
  }
}

}  // namespace gd::teams
