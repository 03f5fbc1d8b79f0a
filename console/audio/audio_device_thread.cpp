// A sound device on a thread of its own. The step clock must keep its times whatever the
// device does, and a device may hold a call for as long as it likes (a plug-in that waits, a
// sound server that does not answer, a FIFO that nobody reads), so the clock never calls it:
// it leaves requests (open, cut off, close) and samples here, under a lock that no device
// call is made under, and the device's thread carries them out.
//
// The clock watches the thread on its own time: a call that takes longer than the limits
// allow gives the device up for the rest of the process. The clock then goes on into nothing
// on the same steps, the thread is left where it is, and it ends with the process (or closes
// the device and ends, should its call ever return). Giving the device back (before a team
// program runs, at the end) waits a short while for the thread; a thread still in a call then
// is given up the same way.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "console/audio/audio_internal.h"

namespace gd::audio {
namespace {

using Clock = std::chrono::steady_clock;
using Time = Clock::time_point;

// Samples waiting for the device: a little more than its lead and a top-up.
constexpr std::size_t kWaitingSamples = kSampleRate / 10;

// What the clock and the device's thread share; the thread holds it too, so that a thread
// left in a call never finds it gone.
struct Shared {
  Shared(std::unique_ptr<Device> device_, DeviceLimits limits_, std::function<Time()> now_)
      : device(std::move(device_)), limits(limits_), now(std::move(now_)) {}

  const std::unique_ptr<Device> device;
  const DeviceLimits limits;
  const std::function<Time()> now;

  std::mutex lock;               // everything below; never held across a device call
  std::condition_variable wake;  // the thread: something to do
  std::condition_variable done;  // the closer: the thread has ended
  bool running = false;          // the thread lives
  bool want_close = false;
  bool want_cut_off = false;
  bool opened = false;
  bool failed = false;    // no device: not tried again
  bool lost = false;      // it stopped taking samples: taken again after close
  bool given_up = false;  // the thread was late: never used again
  std::optional<Time> in_call_since;
  std::chrono::nanoseconds call_limit{};
  std::vector<std::int16_t> waiting;  // samples for the device, oldest first
  std::int64_t next_index = 0;        // the run's sample that waiting's first one is
  std::uint64_t run = 0;              // counts the runs: a write of an earlier one says nothing
  std::optional<Sink::Heard> heard;   // of this run, as the device last said
  bool top_up_due = false;            // the thread asks for the next samples after a top-up
  bool topping_up = false;            // it waits for that time: new samples need not wake it

  // The clock's top-up, which the thread calls without the lock above; set and cleared under
  // its own lock, so that a clock that goes away waits for a call under way.
  std::mutex producer_lock;
  std::function<void()> producer;

  // Under the lock: whether the device can still be used, giving it up if the thread is late.
  bool usable() {
    if (!given_up && in_call_since && now() - *in_call_since > call_limit) given_up = true;
    return !given_up && !failed && !lost;
  }
  bool working() { return usable() && opened; }
};

// Under the lock `hold`: makes one device call without it, timed for the clock.
template <class Call>
auto device_call(Shared& shared, std::unique_lock<std::mutex>& hold, std::chrono::nanoseconds limit,
                 Call&& call) {
  shared.in_call_since = shared.now();
  shared.call_limit = limit;
  hold.unlock();
  auto result = call(*shared.device);
  hold.lock();
  shared.in_call_since.reset();
  return result;
}

// A thread left in a device may hold a lock the exit's own clean-up takes (the dynamic
// loader's, when a plug-in's loading waits): once one is left, the process ends at its exit
// with the exit code alone, before that clean-up. The program's own last words are written
// with write(2) by then.
void end_without_clean_up(int code, void*) { ::_exit(code); }

void leave_thread_behind(std::thread& thread) {
  static std::once_flag registered;
  std::call_once(registered, [] { ::on_exit(end_without_clean_up, nullptr); });
  thread.detach();
}

// The device's thread: from an open request to the close.
void serve(const std::shared_ptr<Shared>& shared_ptr) {
  Shared& shared = *shared_ptr;
  std::unique_lock hold(shared.lock);
  const auto until_closed = shared.limits.give_back;
  // Given back before the thread came to it (a tone cut short by a hand-over): not opened.
  const bool tried = !shared.want_close;
  const bool opened = tried && device_call(shared, hold, shared.limits.open,
                                           [](Device& device) { return device.open(); });
  // Samples made while it opened are past: the device begins at real time.
  shared.next_index += static_cast<std::int64_t>(shared.waiting.size());
  shared.waiting.clear();
  shared.opened = opened;
  shared.failed = tried && !opened;
  std::vector<std::int16_t> chunk;
  chunk.reserve(kWaitingSamples);
  while (opened && !shared.want_close && !shared.given_up) {
    if (shared.want_cut_off) {
      shared.want_cut_off = false;
      device_call(shared, hold, shared.limits.write, [](Device& device) {
        device.cut_off();
        return true;
      });
      continue;
    }
    if (shared.lost) {
      shared.wake.wait(hold);
      continue;
    }
    if (shared.waiting.empty()) {
      if (!shared.top_up_due) {
        // Nothing sounds: asleep until the clock's next samples.
        shared.wake.wait(hold);
        continue;
      }
      // A top-up's time after the last write the thread asks the clock for the next samples
      // itself, so that each top-up wakes one thread once; the clock's own samples (at its
      // steps) do not wake it meanwhile.
      shared.topping_up = true;
      const bool asked = shared.wake.wait_for(hold, shared.device->top_up(), [&] {
        return shared.want_close || shared.want_cut_off || shared.given_up;
      });
      shared.topping_up = false;
      if (asked) continue;
      shared.top_up_due = false;
      hold.unlock();
      {
        const std::lock_guard producing(shared.producer_lock);
        if (shared.producer) shared.producer();
      }
      hold.lock();
      continue;
    }
    // All that waits, a top-up at a time: each write wakes the thread once.
    const std::size_t count = shared.waiting.size();
    chunk.assign(shared.waiting.begin(), shared.waiting.end());
    shared.waiting.clear();
    const std::uint64_t run = shared.run;
    const std::int64_t end_index = shared.next_index + static_cast<std::int64_t>(count);
    shared.next_index = end_index;
    std::optional<std::int64_t> delay;
    const bool written = device_call(shared, hold, shared.limits.write, [&](Device& device) {
      const bool taken = device.write(chunk);
      if (taken) delay = device.delay();
      return taken;
    });
    if (!written) shared.lost = true;
    shared.top_up_due = written;
    // What the device holds is heard last: the first of it when all before it has played.
    if (written && delay && run == shared.run) {
      shared.heard = Sink::Heard{end_index - *delay, shared.now()};
    }
  }
  if (opened) {
    device_call(shared, hold, until_closed, [](Device& device) {
      device.close();
      return true;
    });
  }
  shared.opened = false;
  shared.running = false;
  shared.done.notify_all();
}

class ThreadedSink final : public Sink {
 public:
  ThreadedSink(std::unique_ptr<Device> device, DeviceLimits limits, std::function<Time()> now,
               std::function<std::thread(std::function<void()>)> start_thread_)
      : shared(std::make_shared<Shared>(std::move(device), limits, std::move(now))),
        start_thread(std::move(start_thread_)) {}
  ~ThreadedSink() override { close(); }

  bool may_open() override { return shared->device->may_open(); }

  bool open() override {
    std::unique_lock hold(shared->lock);
    if (!shared->running) shared->lost = false;
    if (!shared->usable()) return false;
    if (shared->running) return true;
    hold.unlock();
    // A thread that ended is joined: it has closed the device.
    if (thread.joinable()) thread.join();
    hold.lock();
    shared->want_close = false;
    shared->want_cut_off = false;
    shared->running = true;
    try {
      thread = start_thread([owned = shared] { serve(owned); });
    } catch (const std::system_error&) {
      shared->running = false;
      shared->failed = true;
      return false;
    }
    return true;
  }

  void close() override {
    std::unique_lock hold(shared->lock);
    shared->want_close = true;
    shared->wake.notify_all();
    // Real time, not the clock's: this is how long a hand-over or an ending may wait. A
    // thread given up already is not waited for at all.
    shared->usable();
    const auto patience = shared->given_up ? std::chrono::nanoseconds{} : shared->limits.give_back;
    const bool ended = shared->done.wait_for(hold, patience, [&] { return !shared->running; });
    if (!ended) shared->given_up = true;
    hold.unlock();
    if (!thread.joinable()) return;
    if (ended) {
      thread.join();
    } else {
      leave_thread_behind(thread);
    }
  }

  std::chrono::nanoseconds lead() const override {
    const std::lock_guard hold(shared->lock);
    return shared->working() ? shared->device->lead() : std::chrono::nanoseconds{};
  }
  std::chrono::nanoseconds hold() const override {
    const std::lock_guard hold(shared->lock);
    return shared->working() ? shared->device->hold() : std::chrono::nanoseconds{};
  }
  // While the device opens: the clock's wake-ups are when the thread is watched. Once it
  // works the thread asks for its top-ups itself, and is watched at the clock's steps.
  std::optional<std::chrono::nanoseconds> longest_sleep() const override {
    const std::lock_guard hold(shared->lock);
    if (!shared->usable() || shared->opened) return std::nullopt;
    return shared->device->top_up();
  }

  void begin_run(Clock::time_point) override {
    const std::lock_guard hold(shared->lock);
    shared->waiting.clear();
    shared->next_index = 0;
    ++shared->run;
    shared->heard.reset();
  }

  void set_producer(const std::function<void()>& produce) override {
    const std::lock_guard producing(shared->producer_lock);
    shared->producer = produce;
  }

  std::optional<Heard> heard() const override {
    const std::lock_guard hold(shared->lock);
    if (!shared->working()) return std::nullopt;
    return shared->heard;
  }

  bool write(std::span<const std::int16_t> samples) override {
    const std::lock_guard hold(shared->lock);
    if (!shared->usable()) return false;
    // What does not fit would come late: it is left out, as a full device buffer does.
    const std::size_t room = kWaitingSamples - std::min(kWaitingSamples, shared->waiting.size());
    const std::size_t taken = std::min(room, samples.size());
    const auto kept = samples.first(taken);
    shared->waiting.insert(shared->waiting.end(), kept.begin(), kept.end());
    // The samples left out are not played: those after them come that much sooner.
    shared->next_index += static_cast<std::int64_t>(samples.size() - taken);
    if (!shared->topping_up) shared->wake.notify_all();
    return true;
  }

  void cut_off() override {
    const std::lock_guard hold(shared->lock);
    shared->waiting.clear();
    shared->heard.reset();
    shared->want_cut_off = shared->opened;
    shared->wake.notify_all();
  }

 private:
  // const for lead() and hold(): the state is the shared one's, under its own lock.
  const std::shared_ptr<Shared> shared;
  const std::function<std::thread(std::function<void()>)> start_thread;
  std::thread thread;
};

}  // namespace

std::unique_ptr<Sink> make_threaded_sink(
    std::unique_ptr<Device> device, DeviceLimits limits, std::function<Time()> now,
    std::function<std::thread(std::function<void()>)> start_thread) {
  return std::make_unique<ThreadedSink>(std::move(device), limits, std::move(now),
                                        std::move(start_thread));
}

}  // namespace gd::audio
