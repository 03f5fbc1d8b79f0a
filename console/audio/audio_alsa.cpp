// The speaker on the audio device through ALSA's own library, whose plug-ins also reach the
// desktop's sound server (PipeWire, PulseAudio). The device has a thread of its own (see
// audio_device_thread.cpp), which opens it at the first tone, remembers for the rest of the
// run when there is none, and writes the samples a little ahead of real time. The device is
// given back by close() and taken again at the next tone. The library is loaded then too, so a
// run without tones, and every team program, never loads it; nor does a run whose library
// configuration holds anything but plain files of a sane size (a FIFO, a device, a huge file
// would keep the library reading for ever). No word of the audio stack reaches the terminal:
// the library's error reports go nowhere, and standard error is /dev/null from the open to the
// close. When no device opens, or the device stops taking samples, the clock goes on into
// nothing.
#include <alsa/asoundlib.h>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/audio/audio_internal.h"
#include "console/fd/quiet_stderr.h"

namespace gd::audio {
namespace {

// The device's buffer; the samples are written this far ahead of real time, topped up this
// often (the device holds at least the difference, whatever the machine's wake-ups), and a
// step after one that lets the flow act may wait for it until this much is left.
constexpr unsigned kDeviceLatencyUs = 80000;
constexpr std::chrono::milliseconds kLead{50};
constexpr std::chrono::milliseconds kTopUp{25};
constexpr std::chrono::milliseconds kHold{20};
// The device starts playing at its first samples, not once its buffer is full: what it holds
// is then the lead, and what is heard follows the clock by that much.
constexpr snd_pcm_uframes_t kStartThreshold = 1;
// A device that has taken no samples for this long is gone.
constexpr std::chrono::milliseconds kStallLimit{300};

// The library's own configuration is a few dozen kB; a file far larger is no configuration.
constexpr off_t kLargestConfiguration = 1 << 20;

// A configuration file the library may read: none there (or none it may open), or a plain
// file (after links) of a sane size. The library would wait for ever on a FIFO and read a
// device without end.
bool plain_configuration(const std::string& path) {
  struct stat found {};
  if (::stat(path.c_str(), &found) != 0) {
    return errno == ENOENT || errno == ENOTDIR || errno == EACCES;
  }
  return S_ISREG(found.st_mode) && found.st_size <= kLargestConfiguration;
}

// A folder the library loads the .conf files of, or a file it loads as it is.
bool plain_configuration_folder(const std::string& path) {
  struct stat found {};
  if (::stat(path.c_str(), &found) != 0 || !S_ISDIR(found.st_mode))
    return plain_configuration(path);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return true;
  bool plain = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.ends_with(".conf"))
      plain = plain && plain_configuration(path + "/" + std::string(name));
  }
  ::closedir(dir);
  return plain;
}

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Every file the library's configuration reads at an open of the default device: the top
// file (ALSA_CONFIG_PATH's list, else its own), and what that loads by default, the user's
// files among them.
bool configuration_is_plain() {
  const std::string home = environment_value("HOME").value_or("");
  const auto expanded = [&](std::string_view path) {
    return path.starts_with("~/") ? home + std::string(path.substr(1)) : std::string(path);
  };
  std::string top = environment_value("ALSA_CONFIG_PATH").value_or("");
  if (top.empty()) top = "/usr/share/alsa/alsa.conf";  // set empty, it is not looked at
  for (std::size_t at = 0; at <= top.size();) {
    const std::size_t end = std::min(top.find_first_of(": ", at), top.size());
    if (end > at && !plain_configuration(expanded(std::string_view(top).substr(at, end - at)))) {
      return false;
    }
    at = end + 1;
  }
  const std::string user_config =
      environment_value("XDG_CONFIG_HOME").value_or(home + "/.config") + "/alsa/asoundrc";
  for (const std::string& file :
       {std::string("/etc/asound.conf"), std::string("/usr/etc/asound.conf"),
        expanded("~/.asoundrc"), user_config}) {
    if (!plain_configuration(file)) return false;
  }
  for (const char* folder : {"/var/lib/alsa/conf.d", "/usr/etc/alsa/conf.d", "/etc/alsa/conf.d"}) {
    if (!plain_configuration_folder(folder)) return false;
  }
  return true;
}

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
  decltype(&snd_pcm_delay) pcm_delay = nullptr;
  decltype(&snd_pcm_sw_params_malloc) sw_params_malloc = nullptr;
  decltype(&snd_pcm_sw_params_free) sw_params_free = nullptr;
  decltype(&snd_pcm_sw_params_current) sw_params_current = nullptr;
  decltype(&snd_pcm_sw_params_set_start_threshold) sw_params_set_start_threshold = nullptr;
  decltype(&snd_pcm_sw_params) sw_params = nullptr;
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
  alsa.loaded =
      find(library, "snd_lib_error_set_handler", alsa.lib_error_set_handler) &&
      find(library, "snd_pcm_open", alsa.pcm_open) &&
      find(library, "snd_pcm_set_params", alsa.pcm_set_params) &&
      find(library, "snd_pcm_writei", alsa.pcm_writei) &&
      find(library, "snd_pcm_recover", alsa.pcm_recover) &&
      find(library, "snd_pcm_drop", alsa.pcm_drop) &&
      find(library, "snd_pcm_prepare", alsa.pcm_prepare) &&
      find(library, "snd_pcm_close", alsa.pcm_close) &&
      find(library, "snd_pcm_delay", alsa.pcm_delay) &&
      find(library, "snd_pcm_sw_params_malloc", alsa.sw_params_malloc) &&
      find(library, "snd_pcm_sw_params_free", alsa.sw_params_free) &&
      find(library, "snd_pcm_sw_params_current", alsa.sw_params_current) &&
      find(library, "snd_pcm_sw_params_set_start_threshold", alsa.sw_params_set_start_threshold) &&
      find(library, "snd_pcm_sw_params", alsa.sw_params);
  // The library stays loaded for the rest of the process: a plug-in's threads may still be
  // winding down after a device is closed.
  return alsa;
}

const AlsaLibrary& alsa() {
  static const AlsaLibrary library = load_alsa();
  return library;
}

void discard_report(const char*, int, const char*, int, const char*, ...) {}

// The device's calls, made on its own thread only.
class AlsaDevice final : public Device {
 public:
  ~AlsaDevice() override { close(); }

  bool may_open() override { return a_device_may_exist() && configuration_is_plain(); }

  bool open() override {
    if (pcm != nullptr) return true;
    quiet.emplace();
    pcm = open_device();
    if (pcm == nullptr) quiet.reset();
    stalled_since.reset();
    lost = false;
    return pcm != nullptr;
  }

  void close() override {
    if (pcm == nullptr) return;
    alsa().pcm_close(pcm);
    pcm = nullptr;
    quiet.reset();
  }

  std::chrono::nanoseconds lead() const override { return kLead; }
  std::chrono::nanoseconds hold() const override { return kHold; }
  std::chrono::nanoseconds top_up() const override { return kTopUp; }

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
        const auto now = Sink::Clock::now();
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

  std::optional<std::int64_t> delay() override {
    snd_pcm_sframes_t frames = 0;
    if (pcm == nullptr || lost || alsa().pcm_delay(pcm, &frames) < 0) return std::nullopt;
    return std::max<std::int64_t>(0, frames);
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
    start_at_first_samples(opened);
    return opened;
  }

  // Where the device refuses, it starts once its buffer is full: later, but it plays.
  static void start_at_first_samples(snd_pcm_t* opened) {
    snd_pcm_sw_params_t* params = nullptr;
    if (alsa().sw_params_malloc(&params) < 0) return;
    if (alsa().sw_params_current(opened, params) >= 0 &&
        alsa().sw_params_set_start_threshold(opened, params, kStartThreshold) >= 0) {
      alsa().sw_params(opened, params);
    }
    alsa().sw_params_free(params);
  }

  snd_pcm_t* pcm = nullptr;
  // From before the open to after the close: the library and its plug-ins print on their own.
  std::optional<fd::QuietStandardError> quiet;
  bool lost = false;  // the device stopped playing; taken again after close
  std::optional<Sink::Clock::time_point> stalled_since;
};

}  // namespace

std::unique_ptr<Sink> make_device_sink() {
  return make_threaded_sink(std::make_unique<AlsaDevice>());
}

}  // namespace gd::audio
