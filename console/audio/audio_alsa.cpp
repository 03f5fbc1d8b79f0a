// The speaker on the audio device through ALSA's own library, whose plug-ins also reach the
// desktop's sound server (PipeWire, PulseAudio). The step clock's thread opens the device at
// the first tone, remembers for the rest of the run when there is none, and writes the
// samples a little ahead of real time. The device is given back by close() and taken again at
// the next tone. The library is loaded then too, so a run without tones, and every team
// program, never loads it. No word of the audio stack reaches the terminal: the library's
// error reports go nowhere, and standard error is pointed at /dev/null while it and its
// plug-ins set themselves up. When no device opens, or the device stops taking samples, the
// clock goes on into nothing.
#include <alsa/asoundlib.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/audio/audio_internal.h"

namespace gd::audio {
namespace {

// The device's buffer; the samples are written this far ahead of real time, topped up this
// often, and a step after one that lets the flow act may wait for it until this much is left.
constexpr unsigned kDeviceLatencyUs = 80000;
constexpr std::chrono::milliseconds kLead{30};
constexpr std::chrono::milliseconds kTopUp{5};
constexpr std::chrono::milliseconds kHold{20};
// A device that has taken no samples for this long is gone.
constexpr std::chrono::milliseconds kStallLimit{300};

// Whether the library could find a device at all: a sound card, or a configuration that
// leads elsewhere (a sound server's plug-in installs one in a conf.d folder, a user's own
// .asoundrc). Without either its default device does not exist, and loading the library and
// its configuration would cost the process more memory than all the rest of it.
bool a_device_may_exist() {
  const auto exists = [](const std::string& path) { return ::access(path.c_str(), F_OK) == 0; };
  const auto holds_any = [](const char* folder) {
    DIR* dir = ::opendir(folder);
    if (dir == nullptr) return false;
    bool any = false;
    while (const dirent* entry = ::readdir(dir)) any = any || entry->d_name[0] != '.';
    ::closedir(dir);
    return any;
  };
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("ALSA_CONFIG_PATH");
  return exists("/dev/snd") || (config != nullptr && *config != '\0') ||
         exists("/etc/asound.conf") ||
         (home != nullptr && exists(std::string(home) + "/.asoundrc")) ||
         holds_any("/etc/alsa/conf.d") || holds_any("/usr/share/alsa/alsa.conf.d");
}

// The few functions of the library the speaker calls, found when it is first needed.
struct AlsaLibrary {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler = nullptr;
  decltype(&snd_pcm_open) pcm_open = nullptr;
  decltype(&snd_pcm_set_params) pcm_set_params = nullptr;
  decltype(&snd_pcm_writei) pcm_writei = nullptr;
  decltype(&snd_pcm_recover) pcm_recover = nullptr;
  decltype(&snd_pcm_drop) pcm_drop = nullptr;
  decltype(&snd_pcm_prepare) pcm_prepare = nullptr;
  decltype(&snd_pcm_close) pcm_close = nullptr;
  bool loaded = false;
};

template <class Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

AlsaLibrary load_alsa() {
  AlsaLibrary alsa;
  void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return alsa;
  alsa.loaded = find(library, "snd_lib_error_set_handler", alsa.lib_error_set_handler) &&
                find(library, "snd_pcm_open", alsa.pcm_open) &&
                find(library, "snd_pcm_set_params", alsa.pcm_set_params) &&
                find(library, "snd_pcm_writei", alsa.pcm_writei) &&
                find(library, "snd_pcm_recover", alsa.pcm_recover) &&
                find(library, "snd_pcm_drop", alsa.pcm_drop) &&
                find(library, "snd_pcm_prepare", alsa.pcm_prepare) &&
                find(library, "snd_pcm_close", alsa.pcm_close);
  // The library stays loaded for the rest of the process: a plug-in's threads may still be
  // winding down after a device is closed.
  return alsa;
}

const AlsaLibrary& alsa() {
  static const AlsaLibrary library = load_alsa();
  return library;
}

void discard_report(const char*, int, const char*, int, const char*, ...) {}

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

class AlsaSink final : public Sink {
 public:
  ~AlsaSink() override { close(); }

  bool may_open() override { return a_device_may_exist(); }

  bool open() override {
    if (pcm != nullptr) return true;
    if (failed) return false;
    pcm = open_device();
    failed = pcm == nullptr;
    return !failed;
  }

  void close() override {
    if (pcm == nullptr) return;
    const QuietStderr quiet;
    alsa().pcm_close(pcm);
    pcm = nullptr;
    lost = false;
  }

  std::chrono::nanoseconds lead() const override { return kLead; }
  std::chrono::nanoseconds hold() const override { return kHold; }
  std::optional<std::chrono::nanoseconds> longest_sleep() const override { return kTopUp; }

  void begin_run(Clock::time_point) override { stalled_since.reset(); }

  bool write(std::span<const std::int16_t> samples) override {
    if (lost) return false;
    const std::int16_t* at = samples.data();
    auto left = static_cast<snd_pcm_uframes_t>(samples.size());
    while (left > 0) {
      snd_pcm_sframes_t done = alsa().pcm_writei(pcm, at, left);
      // An underrun (the device ran dry between two runs) or a suspend: start it again.
      if (done < 0 && done != -EAGAIN) done = alsa().pcm_recover(pcm, static_cast<int>(done), 1);
      if (done == -EAGAIN || done == 0) {
        // The device holds more than the clock gives it: it has stopped playing, or has
        // fallen behind real time; what does not fit is dropped.
        const auto now = Clock::now();
        if (!stalled_since) stalled_since = now;
        lost = now - *stalled_since > kStallLimit;
        return !lost;
      }
      if (done < 0) {
        lost = true;
        return false;
      }
      stalled_since.reset();
      at += done;
      left -= static_cast<snd_pcm_uframes_t>(done);
    }
    return true;
  }

  void cut_off() override {
    if (pcm == nullptr || lost) return;
    alsa().pcm_drop(pcm);
    alsa().pcm_prepare(pcm);
  }

 private:
  static snd_pcm_t* open_device() {
    if (!alsa().loaded) return nullptr;
    alsa().lib_error_set_handler(discard_report);
    const QuietStderr quiet;
    // The threads a plug-in starts take this mask with them.
    const SignalsBlocked blocked;
    snd_pcm_t* opened = nullptr;
    if (alsa().pcm_open(&opened, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      return nullptr;
    }
    // Resampled where the device wants another rate: the samples are played at 48 kHz.
    if (alsa().pcm_set_params(opened, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                              kSampleRate, 1, kDeviceLatencyUs) < 0) {
      alsa().pcm_close(opened);
      return nullptr;
    }
    return opened;
  }

  snd_pcm_t* pcm = nullptr;
  bool failed = false;  // no device: not tried again in this run of the program
  bool lost = false;    // the device stopped playing; taken again after close
  std::optional<Clock::time_point> stalled_since;
};

}  // namespace

std::unique_ptr<Sink> make_device_sink() { return std::make_unique<AlsaSink>(); }

}  // namespace gd::audio
