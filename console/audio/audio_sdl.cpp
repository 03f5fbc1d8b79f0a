// The speaker on the audio device through SDL: the step clock's thread opens the device at the
// first tone, remembers when there is none, and queues the samples a little ahead of real
// time; SDL's own thread plays them. The device is given back by close() and taken again at
// the next tone. SDL itself is loaded then too: linked in, its library and the dozens it pulls
// along would be loaded at every start of a team program as well. No word of the audio stack
// reaches the terminal: SDL's log goes nowhere, standard error is pointed at /dev/null while
// the audio libraries set themselves up, and SDL installs no signal handlers. When no device
// opens, or the device stops taking samples, the clock goes on into nothing.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "console/audio/audio_internal.h"

namespace gd::platform {
namespace {

constexpr Uint16 kDeviceBufferSamples = 512;  // about 10.7 ms
// Queued this far ahead of real time, topped up this often; a step after one that lets the
// flow act may wait for it until this much is left.
constexpr std::chrono::milliseconds kLead{30};
constexpr std::chrono::milliseconds kTopUp{5};
constexpr std::chrono::milliseconds kHold{20};
// A device holding this much more than it was given ahead has stopped playing: it is gone.
constexpr std::chrono::milliseconds kDeviceSilenceLimit{300};
constexpr std::uint32_t kBytesPerMs = kSampleRate * sizeof(std::int16_t) / 1000;

// The few SDL functions the speaker calls, found in the library when it is first needed.
struct SdlLibrary {
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction = nullptr;
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_QueueAudio) QueueAudio = nullptr;
  decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize = nullptr;
  decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio = nullptr;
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
               find(library, "SDL_QueueAudio", sdl.QueueAudio) &&
               find(library, "SDL_GetQueuedAudioSize", sdl.GetQueuedAudioSize) &&
               find(library, "SDL_ClearQueuedAudio", sdl.ClearQueuedAudio) &&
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

class SdlSink final : public Sink {
 public:
  ~SdlSink() override { close(); }

  bool open() override {
    if (device != 0) return true;
    if (failed) return false;
    device = open_device();
    failed = device == 0;
    if (failed) forget_thread_state();
    return !failed;
  }

  void close() override {
    if (device == 0) return;
    {
      const QuietStderr quiet;
      sdl().CloseAudioDevice(device);
      sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }
    device = 0;
    lost = false;
    forget_thread_state();
  }

  std::chrono::nanoseconds lead() const override { return kLead; }
  std::chrono::nanoseconds hold() const override { return kHold; }
  std::optional<std::chrono::nanoseconds> longest_sleep() const override { return kTopUp; }

  void begin_run(Clock::time_point) override {}

  bool write(std::span<const std::int16_t> samples) override {
    if (lost) return false;
    const Uint32 bytes = static_cast<Uint32>(samples.size_bytes());
    // The clock gives no more than real time plus the lead: a queue longer than that by far
    // is one that the device no longer plays.
    const std::uint32_t limit = static_cast<std::uint32_t>((kLead + kDeviceSilenceLimit).count()) * kBytesPerMs;
    lost = sdl().GetQueuedAudioSize(device) > limit || sdl().QueueAudio(device, samples.data(), bytes) != 0;
    return !lost;
  }

  void cut_off() override {
    if (!lost) sdl().ClearQueuedAudio(device);
  }

 private:
  // What SDL keeps for the calling thread (its error text) would be lost when the clock's
  // thread ends, which it does after a close or a failed open.
  static void forget_thread_state() {
    if (sdl().loaded && sdl().TLSCleanup != nullptr) sdl().TLSCleanup();
  }

  static SDL_AudioDeviceID open_device() {
    if (!sdl().loaded) return 0;
    sdl().LogSetOutputFunction(discard_log, nullptr);
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const QuietStderr quiet;
    // The threads the audio libraries start take this mask with them.
    const SignalsBlocked blocked;
    if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    if (!is_sound_device(sdl().GetCurrentAudioDriver())) {
      sdl().QuitSubSystem(SDL_INIT_AUDIO);
      return 0;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kDeviceBufferSamples;
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts, so the samples are played at 48 kHz whatever the device.
    const SDL_AudioDeviceID opened = sdl().OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (opened == 0) {
      sdl().QuitSubSystem(SDL_INIT_AUDIO);
      return 0;
    }
    sdl().PauseAudioDevice(opened, 0);
    return opened;
  }

  SDL_AudioDeviceID device = 0;
  bool failed = false;  // no device: not tried again
  bool lost = false;    // the device stopped playing; taken again after close
};

}  // namespace

std::unique_ptr<Sink> make_device_sink() { return std::make_unique<SdlSink>(); }

}  // namespace gd::platform
