// The step clock without sound: a thread on the monotonic clock, for when there is no audio
// device. The thread exists only while the speaker runs.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/platform/audio_internal.h"

namespace gd::platform {
namespace {

class SilentSpeaker final : public Speaker {
 public:
  explicit SilentSpeaker(StepPeriod step_period_) : step_period(step_period_) {}
  ~SilentSpeaker() override { stop(); }

  void start(StepHandler& handler) override {
    join_finished_run();
    stop_asked = false;
    run = std::thread([this, &handler, start = std::chrono::steady_clock::now()] {
      run_steps(handler, start);
    });
  }

  void stop() override {
    {
      const std::lock_guard hold(lock);
      stop_asked = true;
    }
    tick.notify_all();
    // From the handler itself the thread ends when the handler returns.
    if (std::this_thread::get_id() != run_id.load()) join_finished_run();
  }

  void set_divisor(std::uint16_t) override {}
  void close() override {}

 private:
  // Step n at start + n periods, never start + the sum of waits, so the clock does not drift.
  void run_steps(StepHandler& handler, std::chrono::steady_clock::time_point start) {
    run_id = std::this_thread::get_id();
    std::unique_lock hold(lock);
    for (std::int64_t n = 1;; ++n) {
      const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   step_period * static_cast<double>(n));
      if (tick.wait_until(hold, due, [this] { return stop_asked; })) return;
      hold.unlock();
      handler.on_step();
      hold.lock();
    }
  }

  void join_finished_run() {
    if (run.joinable()) run.join();
    run_id = std::thread::id{};
  }

  StepPeriod step_period;
  std::mutex lock;
  std::condition_variable tick;
  bool stop_asked = false;  // guarded by lock
  std::thread run;
  std::atomic<std::thread::id> run_id{};
};

}  // namespace

std::unique_ptr<Speaker> make_silent_speaker(StepPeriod step_period) {
  return std::make_unique<SilentSpeaker>(step_period);
}

}  // namespace gd::platform
