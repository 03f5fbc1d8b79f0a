#include "teams/viewer.h"

#include <optional>
#include <string>

#include "teams/game_view.h"
#include "teams/place.h"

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
  // Written by the platform's key delivery, which runs on the loop's own thread (in pump()).
  bool seen_ = false;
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

// The pages a game opens over the list (teams/game_view.h): Enter on a game line its page, P the
// postseason's. Returns whether `action` opened one.
bool opened_over_list(const Schedule& schedule, PageKey action, const Place& place,
                      std::optional<GameView>& view) {
  if (action == PageKey::open && !schedule.season().empty()) {
    view = game_view_at(place.current);
  } else if (action == PageKey::postseason) {
    view = postseason_view(schedule.team());
  }
  return view.has_value();
}

// A key on those pages; back on the list, its current game is the one last shown. Returns
// false when the key ends the program.
bool on_game_key(const Schedule& schedule, pc::PcKey key, std::optional<GameView>& view,
                 Place& place) {
  const GameKey action = game_key_of(key);
  if (action == GameKey::quit) return false;
  const GameView before = *view;
  view = view_after(schedule, action, before);
  if (!view && before.shows == GameView::Shows::game)
    place = place_at_game(schedule, place, before.item);
  return true;
}

// What the loop shows besides the place: a question on the last row, a note there until the
// next key, or the keys' page.
struct Viewer {
  Place place;
  std::optional<Prompt> prompt;
  std::string note;
  bool help = false;
  std::string search;            // the text last searched for, for n and N
  std::optional<GameView> view;  // a game's page or the postseason's, over the list
};

Page screen_now(const Schedule& schedule, const Viewer& viewer) {
  if (viewer.help) return help_screen(schedule);
  if (viewer.view) return screen_of(schedule, *viewer.view);
  Page page = screen_of(schedule, viewer.place);
  const auto columns = static_cast<std::size_t>(schedule.layout().columns);
  if (viewer.prompt) {
    page.rows.back() = std::string(viewer.prompt->label()) + viewer.prompt->text;
    page.cursor_column = static_cast<int>(page.rows.back().size()) + 1;
  } else if (!viewer.note.empty()) {
    page.rows.back() = viewer.note.substr(0, columns);
  }
  return page;
}

void search_from(const Schedule& schedule, Viewer& viewer, bool forward) {
  if (viewer.search.empty()) {
    viewer.note = "Nothing to find yet: / asks for a text";
    return;
  }
  const Found found = find_text(schedule.season(), viewer.place.current, viewer.search, forward);
  viewer.note = search_note(found, viewer.search, forward);
  if (!found.item) return;
  viewer.place = place_at_game(schedule, viewer.place, *found.item);
  viewer.place.asked_date.reset();
}

// An empty answer to / searches for the last text again; to D, goes nowhere.
void answer(const Schedule& schedule, Viewer& viewer, const Prompt& prompt) {
  if (prompt.asks == Prompt::Asks::date) {
    if (!prompt.text.empty()) {
      viewer.place = place_at_date(schedule, viewer.place, prompt.text, viewer.note);
    }
    return;
  }
  if (!prompt.text.empty()) viewer.search = prompt.text;
  search_from(schedule, viewer, true);
}

// The viewer after `key`; false once the key ends the pages.
bool take_key(const Schedule& schedule, Viewer& viewer, pc::PcKey key) {
  if (viewer.view) return on_game_key(schedule, key, viewer.view, viewer.place);
  if (viewer.help) {
    viewer.help = false;
    return true;
  }
  if (viewer.prompt) {
    const std::size_t room =
        static_cast<std::size_t>(schedule.layout().columns) - viewer.prompt->label().size() - 1;
    switch (edit_prompt(*viewer.prompt, key, room)) {
      case Edit::going_on: return true;
      case Edit::dropped: viewer.prompt.reset(); return true;
      case Edit::taken: {
        const Prompt prompt = *viewer.prompt;
        viewer.prompt.reset();
        answer(schedule, viewer, prompt);
        return true;
      }
    }
  }
  viewer.note.clear();
  const PageKey action = page_key_of(key);
  switch (action) {
    case PageKey::quit: return false;
    case PageKey::go_to_date: viewer.prompt = Prompt{Prompt::Asks::date, ""}; return true;
    case PageKey::search: viewer.prompt = Prompt{Prompt::Asks::search, ""}; return true;
    case PageKey::search_forward:
    case PageKey::search_back:
      search_from(schedule, viewer, action == PageKey::search_forward);
      return true;
    case PageKey::help: viewer.help = true; return true;
    default:
      if (!opened_over_list(schedule, action, viewer.place, viewer.view))
        viewer.place = place_after(schedule, action, viewer.place);
      return true;
  }
}

}  // namespace

int show_schedule(platform::Platform& platform, const Team& team) {
  BreakWatch breaks;
  Schedule schedule(team, layout_now(platform.display));
  Viewer viewer{first_place(schedule), {}, {}, false, {}, {}};
  // The pages cover the whole screen from the first frame on.
  platform.display.end_teletype();
  {
    const HookInstalled hook(platform.keyboard, breaks);
    for (;;) {
      // Drawn after every key but sent only by the wait, so a storm of keys costs one frame.
      draw_page(screen_now(schedule, viewer), platform.display.video());
      bool resized = false;
      const auto key = next_key(platform, breaks, schedule.layout(), resized);
      if (resized) {
        Schedule laid_out_anew(team, layout_now(platform.display));
        viewer.place = same_place_in(schedule, laid_out_anew, viewer.place);
        schedule = std::move(laid_out_anew);
        continue;
      }
      if (!key || !take_key(schedule, viewer, *key)) break;
    }
  }
  leave_screen_clear(platform.display.video());
  platform.terminal.give_back(false);
  const int signo = platform.keyboard.termination_signal();
  return signo != 0 ? 128 + signo : 0;
}

}  // namespace gd::teams
