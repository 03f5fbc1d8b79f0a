// The speaker on the audio device through SDL. The step clock is the device's own sample
// clock: the audio callback renders the speaker stream, which runs the step handler at the
// exact sample where each step begins, so tones are exact in samples and follow each other
// without a gap.
//
// The device is opened on a thread of its own at the program's first idle wait after the menu
// asks for it ahead (at start-up and after a child), and given back by close(): with no sound
// server the audio stack's probing alone takes 100 ms, which must not delay a tone, nor the
// end of a run that never waits. It stays paused, costing nothing, until the first start. SDL
// itself is loaded then too: linked in, its library and the dozens it pulls along would be
// loaded at every start of a team program as well. No word of the audio stack reaches the
// terminal: SDL's log goes nowhere, standard error is pointed at /dev/null while the audio
// libraries set themselves up, and SDL installs no signal handlers. When no device opens, or
// the device stops calling back while a tone sounds, the silent clock takes over the steps.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "console/audio/audio_internal.h"

namespace gd::platform {
namespace {

constexpr Uint16 kDeviceBufferSamples = 512;  // about 10.7 ms
// A device that has not asked for samples for this long while running is taken as gone.
constexpr std::chrono::milliseconds kDeviceSilenceLimit{300};
constexpr std::chrono::milliseconds kWatchPeriod{100};

// The few SDL functions the speaker calls, found in the library when it is first needed.
struct SdlLibrary {
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction = nullptr;
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;  // from SDL 2.0.16 on; may be missing
  bool loaded = false;
};

template <class Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

SdlLibrary load_sdl() {
  SdlLibrary sdl;
  void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return sdl;
  sdl.loaded = find(library, "SDL_LogSetOutputFunction", sdl.LogSetOutputFunction) &&
               find(library, "SDL_SetHint", sdl.SetHint) &&
               find(library, "SDL_InitSubSystem", sdl.InitSubSystem) &&
               find(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) &&
               find(library, "SDL_GetCurrentAudioDriver", sdl.GetCurrentAudioDriver) &&
               find(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
               find(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
               find(library, "SDL_LockAudioDevice", sdl.LockAudioDevice) &&
               find(library, "SDL_UnlockAudioDevice", sdl.UnlockAudioDevice) &&
               find(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice);
  find(library, "SDL_TLSCleanup", sdl.TLSCleanup);
  // The library stays loaded for the rest of the process: its threads may still be winding
  // down after a device is closed.
  return sdl;
}

const SdlLibrary& sdl() {
  static const SdlLibrary library = load_sdl();
  return library;
}

void discard_log(void*, int, SDL_LogPriority, const char*) {}

// SDL's dummy and disk drivers are no sound device: they call back on a timer of whole
// milliseconds (10 ms for a buffer of 10.67 ms), so a step clock taken from them runs about
// 6% fast. The silent clock keeps the true time instead.
bool is_sound_device(const char* driver) {
  if (driver == nullptr) return false;
  const std::string_view name = driver;
  return name != "dummy" && name != "disk";
}

// Standard error pointed at /dev/null for the time of a call into the audio libraries, which
// may print on their own.
class QuietStderr {
 public:
  QuietStderr() : saved(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved;
};

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class SdlSpeaker final : public Speaker {
 public:
  SdlSpeaker() : fallback(make_silent_speaker()) {}
  ~SdlSpeaker() override {
    stop();
    close();
  }

  void start(StepHandler& handler) override {
    const std::lock_guard hold(switching);
    // The step clock runs from this request on, device or not.
    if (!opener_finished()) {
      start_fallback(handler);
      return;
    }
    if (device == 0 && !device_failed) open_device();
    if (device == 0 || device_lost) {
      start_fallback(handler);
      return;
    }
    if (!unpaused) {
      sdl().PauseAudioDevice(device, 0);
      unpaused = true;
    }
    sdl().LockAudioDevice(device);
    stream.start(handler);
    streaming = true;
    last_callback = now_ns();
    sdl().UnlockAudioDevice(device);
    watch_wake.notify_all();
  }

  void stop() override {
    if (in_callback()) {
      stream.stop();
      streaming = false;
      return;
    }
    if (relay.is_caller()) {
      // The fallback's own handler: it only marks the stop. The flow may hold `switching`
      // while it waits for this thread, so it is not taken here.
      fallback->stop();
      return;
    }
    const std::lock_guard hold(switching);
    fallback->stop();
    if (opener_finished() && device != 0) {
      sdl().LockAudioDevice(device);
      stream.stop();
      streaming = false;
      sdl().UnlockAudioDevice(device);
    }
  }

  void set_divisor(std::uint16_t divisor) override {
    // Only the handler sets a pitch: inside the callback the device is locked already; on the
    // fallback there is nothing to sound.
    if (in_callback()) stream.set_divisor(divisor);
  }

  void run_due_steps() override { fallback->run_due_steps(); }
  std::optional<std::chrono::steady_clock::time_point> next_due_step() const override {
    return fallback->next_due_step();
  }

  void close() override {
    const std::lock_guard hold(switching);
    fallback->stop();
    if (opener.joinable()) opener.join();
    stop_watch();
    if (device != 0) {
      const QuietStderr quiet;
      sdl().CloseAudioDevice(device);
      sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }
    device = 0;
    device_failed = false;
    device_lost = false;
    open_wanted = false;
    streaming = false;
    unpaused = false;
    callback_thread = std::thread::id{};
  }

  void open_ahead() override {
    const std::lock_guard hold(switching);
    open_wanted = true;
  }

  void idle() override {
    const std::lock_guard hold(switching);
    if (!std::exchange(open_wanted, false)) return;
    if (opener.joinable() || device != 0 || device_failed) return;
    opener_done = false;
    try {
      opener = start_quiet_thread([this] {
        open_device();
        // What SDL keeps for this thread (its error text) would be lost when the thread ends.
        if (sdl().loaded && sdl().TLSCleanup != nullptr) sdl().TLSCleanup();
        opener_done = true;
      });
    } catch (const std::system_error&) {
      // No thread to be had (the process limit): the first tone opens the device itself.
    }
  }

 private:
  static void fill(void* self, Uint8* bytes, int length) {
    static_cast<SdlSpeaker*>(self)->render(bytes, length);
  }

  void render(Uint8* bytes, int length) {
    callback_thread = std::this_thread::get_id();
    last_callback = now_ns();
    stream.render(std::span(reinterpret_cast<std::int16_t*>(bytes),
                            static_cast<std::size_t>(length) / sizeof(std::int16_t)));
  }

  bool in_callback() const { return std::this_thread::get_id() == callback_thread.load(); }

  // Under `switching`: whether the device may be looked at, the opener having ended (it is
  // joined then); false while it still opens.
  bool opener_finished() {
    if (!opener.joinable()) return true;
    if (!opener_done.load()) return false;
    opener.join();
    return true;
  }

  void start_fallback(StepHandler& handler) {
    relay.player = &handler;
    fallback->start(relay);
  }

  void open_device() {
    if (!sdl().loaded) {
      device_failed = true;
      return;
    }
    sdl().LogSetOutputFunction(discard_log, nullptr);
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const QuietStderr quiet;
    // The threads the audio libraries start take this mask with them.
    const SignalsBlocked blocked;
    if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
      device_failed = true;
      return;
    }
    if (!is_sound_device(sdl().GetCurrentAudioDriver())) {
      sdl().QuitSubSystem(SDL_INIT_AUDIO);
      device_failed = true;
      return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kDeviceBufferSamples;
    wanted.callback = &SdlSpeaker::fill;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts, so the stream's clock is 48 kHz whatever the device.
    device = sdl().OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device == 0) {
      sdl().QuitSubSystem(SDL_INIT_AUDIO);
      device_failed = true;
      return;
    }
    // Without a thread to watch it, a device that goes away would take the steps with it.
    if (!start_watch()) {
      sdl().CloseAudioDevice(device);
      sdl().QuitSubSystem(SDL_INIT_AUDIO);
      device = 0;
      device_failed = true;
      return;
    }
  }

  // While the stream runs, a device that stops calling back hands its steps to the fallback.
  void watch_device() {
    std::unique_lock hold(watch_lock);
    while (!watch_ending) {
      if (!streaming) {
        watch_wake.wait(hold);
        continue;
      }
      watch_wake.wait_for(hold, kWatchPeriod);
      const bool silent_too_long =
          now_ns() - last_callback.load() > std::chrono::nanoseconds(kDeviceSilenceLimit).count();
      if (streaming && silent_too_long) {
        hold.unlock();
        take_over_lost_device();
        hold.lock();
      }
    }
  }

  void take_over_lost_device() {
    std::unique_lock hold(switching, std::try_to_lock);
    if (!hold.owns_lock()) return;  // the flow is starting, stopping or closing: look again
    sdl().LockAudioDevice(device);
    StepHandler* handler = stream.handler();
    stream.stop();
    streaming = false;
    device_lost = true;
    sdl().UnlockAudioDevice(device);
    if (handler != nullptr) start_fallback(*handler);
  }

  bool start_watch() {
    watch_ending = false;
    try {
      watch = start_quiet_thread([this] { watch_device(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  void stop_watch() {
    {
      const std::lock_guard hold(watch_lock);
      watch_ending = true;
    }
    watch_wake.notify_all();
    if (watch.joinable()) watch.join();
  }

  // Passes the fallback clock's steps on, and tells who calls from that clock's thread.
  class Relay final : public StepHandler {
   public:
    void on_step() override {
      thread = std::this_thread::get_id();
      player->on_step();
    }
    bool is_caller() const { return std::this_thread::get_id() == thread.load(); }
    StepHandler* player = nullptr;

   private:
    std::atomic<std::thread::id> thread{};
  };

  std::unique_ptr<Speaker> fallback;
  Relay relay;
  std::mutex switching;  // the flow's start, stop and close against the watch's take-over
  // The opener writes the device's state; the flow reads it once the opener is joined.
  std::thread opener;
  std::atomic<bool> opener_done{false};
  bool open_wanted = false;  // asked for ahead, not yet begun
  SDL_AudioDeviceID device = 0;
  bool device_failed = false;
  bool unpaused = false;  // paused from the open until the first start
  std::atomic<bool> device_lost{false};
  std::atomic<bool> streaming{false};
  std::atomic<std::int64_t> last_callback{0};
  std::atomic<std::thread::id> callback_thread{};
  SpeakerStream stream;  // under the device's lock, or inside the callback

  std::mutex watch_lock;
  std::condition_variable watch_wake;
  bool watch_ending = false;
  std::thread watch;
};

}  // namespace

std::unique_ptr<Speaker> make_sdl_speaker() { return std::make_unique<SdlSpeaker>(); }

}  // namespace gd::platform
