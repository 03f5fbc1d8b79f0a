// A page on the PC's screen.
#pragma once

#include "console/pc/video.h"
#include "teams/pagination.h"

namespace gd::teams {

// Writes `page` over the whole of `video` (set to the page's size if it is not), light grey on
// black (its highlighted row black on light grey), with the cursor hidden but where the page
// asks a question.
void draw_page(const Page& page, pc::VideoMemory& video);

}  // namespace gd::teams
