#include "teams/viewer.h"

#include <atomic>
#include <optional>

namespace gd::teams {
namespace {

// The Break key never reaches the keyboard buffer (the decoder gives it no key code), so it
// is caught on its way there. SIGINT sent to the process arrives the same way.
class BreakWatch final : public pc::KeyHook {
 public:
  bool consume(const pc::KeyEvent& event) override {
    if (event.id != pc::KeyId::scroll_lock || !event.ctrl) return false;
    if (!event.release) seen_ = true;
    return true;
  }
  bool seen() const { return seen_; }

 private:
  // Written by the platform's key delivery, read by the loop; atomic in case the two ever
  // run apart.
  std::atomic<bool> seen_{false};
};

// Removes the hook however the loop is left: the platform outlives this call.
class HookInstalled {
 public:
  HookInstalled(platform::Keyboard& keyboard, pc::KeyHook& hook) : keyboard_(keyboard) {
    keyboard_.set_hook(&hook);
  }
  ~HookInstalled() { keyboard_.set_hook(nullptr); }
  HookInstalled(const HookInstalled&) = delete;
  HookInstalled& operator=(const HookInstalled&) = delete;

 private:
  platform::Keyboard& keyboard_;
};

void leave_screen_clear(pc::VideoMemory& video) {
  const pc::Geometry screen = video.geometry();
  video.blank(1, 1, screen.rows, screen.columns, pc::kNormalAttribute);
  video.cursor.row = 1;
  video.cursor.column = 1;
  video.cursor.visible = true;
}

Layout layout_now(const platform::Display& display) {
  return layout_for(display.size().value_or(pc::Geometry{kWideColumns, 25}));
}

// The next key, waiting for it; none once the loop must end without one, or the terminal's
// size asks for another layout (`resized`).
std::optional<pc::PcKey> next_key(platform::Platform& platform, const BreakWatch& breaks,
                                  const Layout& layout, bool& resized) {
  platform::Keyboard& keyboard = platform.keyboard;
  for (;;) {
    keyboard.pump();
    if (breaks.seen() || keyboard.termination_signal() != 0) return std::nullopt;
    if (layout_now(platform.display) != layout) {
      resized = true;
      return std::nullopt;
    }
    if (const auto key = keyboard.take_key()) return key;
    keyboard.wait();
  }
}

// Where the pages stand: the schedule's screen from `top`, or the standings over it.
struct Place {
  std::size_t top = 0;
  bool standings = false;
  std::size_t scroll = 0;           // of the standings lines
  std::optional<std::size_t> back;  // where the season key came from, for going back there
};

// The place after `action`. On the standings, the page keys turn the schedule's pages below
// them (so the standings follow the dates) and the line keys scroll the standings. The season
// key goes to the season summary, and from there back to where it came from.
Place place_after(const Schedule& schedule, PageKey action, Place place) {
  if (action == PageKey::standings) {
    place.standings = !place.standings;
    place.scroll = 0;
    return place;
  }
  if (action == PageKey::season) {
    place.standings = false;
    const bool on_season = place.top >= schedule.season_top();
    if (on_season && place.back) {
      place.top = *place.back;
      place.back.reset();
    } else if (!on_season) {
      place.back = place.top;
      place.top = schedule.top_after(action, place.top);
    }
    return place;
  }
  if (place.standings && (action == PageKey::line_forward || action == PageKey::line_back)) {
    const std::size_t limit = standings_scroll_limit(schedule);
    if (action == PageKey::line_forward)
      place.scroll = std::min(place.scroll + 1, limit);
    else if (place.scroll > 0)
      --place.scroll;
    return place;
  }
  place.top = schedule.top_after(action, place.top);
  return place;
}

}  // namespace

int show_schedule(platform::Platform& platform, const Team& team) {
  BreakWatch breaks;
  Schedule schedule(team, layout_now(platform.display));
  Place place;
  // The pages cover the whole screen from the first frame on.
  platform.display.end_teletype();
  {
    const HookInstalled hook(platform.keyboard, breaks);
    for (;;) {
      // Drawn after every key but sent only by the wait, so a storm of keys costs one frame.
      draw_page(place.standings ? standings_screen(schedule, place.top, place.scroll)
                                : schedule.screen_at(place.top),
                platform.display.video());
      bool resized = false;
      const auto key = next_key(platform, breaks, schedule.layout(), resized);
      if (resized) {
        Schedule laid_out_anew(team, layout_now(platform.display));
        place.top = schedule.same_place_in(laid_out_anew, place.top);
        place.back.reset();
        schedule = std::move(laid_out_anew);
        place.scroll = std::min(place.scroll, standings_scroll_limit(schedule));
        continue;
      }
      if (!key) break;
      const PageKey action = page_key_of(*key);
      if (action == PageKey::quit) break;
      place = place_after(schedule, action, place);
    }
  }
  leave_screen_clear(platform.display.video());
  platform.terminal.give_back(false);
  const int signo = platform.keyboard.termination_signal();
  return signo != 0 ? 128 + signo : 0;
}

}  // namespace gd::teams
