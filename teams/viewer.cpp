#include "teams/viewer.h"

#include <atomic>
#include <optional>

namespace gd::teams {
namespace {

// The Break key never reaches the keyboard buffer (the decoder gives it no key code), so it
// is caught on its way there. SIGINT sent to the process arrives the same way.
class BreakWatch final : public platform::KeyHook {
 public:
  bool consume(const platform::KeyEvent& event) override {
    if (event.id != platform::KeyId::scroll_lock || !event.ctrl) return false;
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
  HookInstalled(platform::Keyboard& keyboard, platform::KeyHook& hook) : keyboard_(keyboard) {
    keyboard_.set_hook(&hook);
  }
  ~HookInstalled() { keyboard_.set_hook(nullptr); }
  HookInstalled(const HookInstalled&) = delete;
  HookInstalled& operator=(const HookInstalled&) = delete;

 private:
  platform::Keyboard& keyboard_;
};

void leave_screen_clear(platform::VideoMemory& video) {
  const platform::Geometry screen = video.geometry();
  video.blank(1, 1, screen.rows, screen.columns, platform::kNormalAttribute);
  video.cursor.row = 1;
  video.cursor.column = 1;
  video.cursor.visible = true;
}

// The next key, waiting for it; none once the loop must end without one.
std::optional<platform::PcKey> next_key(platform::Keyboard& keyboard, const BreakWatch& breaks) {
  for (;;) {
    keyboard.pump();
    if (breaks.seen() || keyboard.termination_signal() != 0) return std::nullopt;
    if (const auto key = keyboard.take_key()) return key;
    keyboard.wait();
  }
}

}  // namespace

int show_pages(platform::Platform& platform, const std::vector<Page>& pages) {
  BreakWatch breaks;
  std::size_t page = 0;
  // The pages cover the whole screen from the first frame on.
  platform.display.end_teletype();
  {
    const HookInstalled hook(platform.keyboard, breaks);
    for (;;) {
      // Drawn after every key but sent only by the wait, so a storm of keys costs one frame.
      if (!pages.empty()) draw_page(pages[page], platform.display.video());
      const auto key = next_key(platform.keyboard, breaks);
      if (!key) break;
      const PageKey action = page_key_of(*key);
      if (action == PageKey::quit) break;
      page = page_after(action, page, pages.size());
    }
  }
  leave_screen_clear(platform.display.video());
  platform.terminal.give_back(false);
  const int signo = platform.keyboard.termination_signal();
  return signo != 0 ? 128 + signo : 0;
}

}  // namespace gd::teams
