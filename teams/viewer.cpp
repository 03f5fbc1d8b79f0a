#include "teams/viewer.h"

#include <optional>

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

}  // namespace

int show_schedule(platform::Platform& platform, const Team& team) {
  BreakWatch breaks;
  Schedule schedule(team, layout_now(platform.display));
  Place place = first_place(schedule);
  // The pages cover the whole screen from the first frame on.
  platform.display.end_teletype();
  {
    const HookInstalled hook(platform.keyboard, breaks);
    for (;;) {
      // Drawn after every key but sent only by the wait, so a storm of keys costs one frame.
      draw_page(screen_of(schedule, place), platform.display.video());
      bool resized = false;
      const auto key = next_key(platform, breaks, schedule.layout(), resized);
      if (resized) {
        Schedule laid_out_anew(team, layout_now(platform.display));
        place = same_place_in(schedule, laid_out_anew, place);
        schedule = std::move(laid_out_anew);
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
