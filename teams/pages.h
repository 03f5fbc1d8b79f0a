// A team's 1991 season as text: the screens of a terminal of any size, the keys that move
// through them, and the plain-text form for an output that is not a terminal. Pure: no
// platform, no terminal. Each job has its own header; this one brings them all.
#pragma once

#include "teams/date_parse.h"
#include "teams/drawing.h"
#include "teams/finding.h"
#include "teams/game_page.h"
#include "teams/game_view.h"
#include "teams/help.h"
#include "teams/keys.h"
#include "teams/pagination.h"
#include "teams/place.h"
#include "teams/plain_text.h"
#include "teams/postseason_page.h"
#include "teams/prompt.h"
#include "teams/season_lines.h"
#include "teams/standings.h"
#include "teams/summary.h"
#include "teams/text.h"
