// The step clock without sound: a thread on the monotonic clock, for when there is no audio
// device. The thread exists only while the speaker runs. Where the system has no thread to
// give, the flow runs the steps in its waits instead, on the same times: the tones keep their
// timing, and a wait for one blocks only until its next step is due.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "console/audio/audio_internal.h"

namespace gd::platform {

SignalsBlocked::SignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }

std::thread start_quiet_thread(std::function<void()> body) {
  const SignalsBlocked blocked;
  return std::thread(std::move(body));
}

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

class SilentSpeaker final : public Speaker {
 public:
  SilentSpeaker(StepPeriod step_period_, ClockServices services_)
      : step_period(step_period_), services(std::move(services_)) {}
  ~SilentSpeaker() override { stop(); }

  void start(StepHandler& handler) override {
    join_finished_run();
    stop_asked = false;
    const SteadyTime start = services.now();
    try {
      run = services.start_thread([this, &handler, start] { run_steps(handler, start); });
    } catch (const std::system_error&) {
      flow_handler = &handler;
      flow_start = start;
      flow_steps = 0;
    }
  }

  void stop() override {
    // Only a clock the flow runs has a handler here, and only the flow stops that one.
    flow_handler = nullptr;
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

  // The handler may stop the clock in one of these steps: the loop looks before each.
  void run_due_steps() override {
    const SteadyTime now = services.now();
    while (flow_handler != nullptr && due(flow_start, flow_steps + 1) <= now) {
      ++flow_steps;
      flow_handler->on_step();
    }
  }

  std::optional<SteadyTime> next_due_step() const override {
    if (flow_handler == nullptr) return std::nullopt;
    return due(flow_start, flow_steps + 1);
  }

 private:
  // Step n at start + n periods, never start + the sum of waits, so the clock does not drift.
  SteadyTime due(SteadyTime start, std::int64_t n) const {
    return start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       step_period * static_cast<double>(n));
  }

  void run_steps(StepHandler& handler, SteadyTime start) {
    run_id = std::this_thread::get_id();
    std::unique_lock hold(lock);
    for (std::int64_t n = 1;; ++n) {
      if (tick.wait_until(hold, due(start, n), [this] { return stop_asked; })) return;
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
  ClockServices services;
  std::mutex lock;
  std::condition_variable tick;
  bool stop_asked = false;  // guarded by lock
  std::thread run;
  std::atomic<std::thread::id> run_id{};
  // The clock the flow runs, when no thread could be had; the flow's thread alone uses it.
  StepHandler* flow_handler = nullptr;
  SteadyTime flow_start{};
  std::int64_t flow_steps = 0;
};

}  // namespace

std::unique_ptr<Speaker> make_silent_speaker(StepPeriod step_period, ClockServices services) {
  return std::make_unique<SilentSpeaker>(step_period, std::move(services));
}

}  // namespace gd::platform
