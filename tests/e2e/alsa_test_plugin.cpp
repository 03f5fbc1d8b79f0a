// A sound device for the tests of the sound stack: an ALSA plug-in (pcm type gamedays_test)
// that takes every sample at once, as the null device does, and misbehaves as its
// configuration says:
//   block "open" | "write" | "close"   that call sleeps block_ms (-1: for ever)
//   block_ms N
//   chatter true                       every write prints a line on standard error
//   leak true                          the open leaves a descriptor without close-on-exec
//   realtime true                      plays its samples at real time from its start, as a
//                                      sound card does, so that its delay is what it holds
// With GAMEDAYS_TEST_PLUGIN_LOAD=block in the environment its loading never ends, the
// dynamic loader's lock held, as a plug-in whose constructor waits for a server.
// It is loaded by the library from a test's own configuration:
//   pcm_type.gamedays_test { lib "/path/to/libasound_module_pcm_gamedays_test.so" }
//   pcm.!default { type gamedays_test block "write" block_ms -1 }
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

enum class Blocks { nothing, open, write, close };

struct TestDevice {
  snd_pcm_ioplug_t io{};
  Blocks blocks = Blocks::nothing;
  long block_ms = 0;
  bool chatter = false;
  bool realtime = false;
  timespec started{};              // zero while stopped
  snd_pcm_uframes_t consumed = 0;  // frames played or dropped before the start
  snd_pcm_uframes_t position = 0;  // frames written
  int wake[2] = {-1, -1};          // the poll descriptor the library asks for
};

void block_here(const TestDevice& device, Blocks at) {
  if (device.blocks != at) return;
  if (device.block_ms < 0) {
    for (;;) ::pause();
  }
  timespec left{device.block_ms / 1000, (device.block_ms % 1000) * 1000000};
  while (::nanosleep(&left, &left) != 0) {
  }
}

__attribute__((constructor)) void loading() {
  const char* load = std::getenv("GAMEDAYS_TEST_PLUGIN_LOAD");
  if (load == nullptr || std::strcmp(load, "block") != 0) return;
  for (;;) ::pause();
}

TestDevice& device_of(snd_pcm_ioplug_t* io) { return *static_cast<TestDevice*>(io->private_data); }

int start(snd_pcm_ioplug_t* io) {
  ::clock_gettime(CLOCK_MONOTONIC, &device_of(io).started);
  return 0;
}
int stop(snd_pcm_ioplug_t* io) {
  TestDevice& device = device_of(io);
  device.started = {};
  device.consumed = device.position;
  return 0;
}

// The library counts its positions from 0 again after a prepare (an underrun's recovery).
int prepare(snd_pcm_ioplug_t* io) {
  TestDevice& device = device_of(io);
  device.started = {};
  device.consumed = 0;
  device.position = 0;
  return 0;
}

// Every sample is taken as soon as it is written, the buffer never filling; or, at real time,
// the frames the time since the start has played of those written.
snd_pcm_sframes_t pointer(snd_pcm_ioplug_t* io) {
  TestDevice& device = device_of(io);
  snd_pcm_uframes_t played = device.position;
  if (device.realtime) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const double seconds = static_cast<double>(now.tv_sec - device.started.tv_sec) +
                           static_cast<double>(now.tv_nsec - device.started.tv_nsec) * 1e-9;
    const auto elapsed = static_cast<snd_pcm_uframes_t>(seconds * io->rate);
    const bool running = device.started.tv_sec != 0 || device.started.tv_nsec != 0;
    const snd_pcm_uframes_t reached = device.consumed + (running ? elapsed : 0);
    if (reached < played) {
      played = reached;
    } else if (running) {
      // Run dry, it plays silence: what comes next is played from now on.
      device.consumed = played;
      device.started = now;
    }
  }
  return static_cast<snd_pcm_sframes_t>(played % io->buffer_size);
}

snd_pcm_sframes_t transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t*, snd_pcm_uframes_t,
                           snd_pcm_uframes_t size) {
  TestDevice& device = device_of(io);
  block_here(device, Blocks::write);
  if (device.chatter) std::fprintf(stderr, "gamedays_test plug-in: %lu frames\n", size);
  device.position += size;
  return static_cast<snd_pcm_sframes_t>(size);
}

int close_device(snd_pcm_ioplug_t* io) {
  TestDevice* device = &device_of(io);
  block_here(*device, Blocks::close);
  ::close(device->wake[0]);
  ::close(device->wake[1]);
  delete device;
  return 0;
}

snd_pcm_ioplug_callback_t callbacks() {
  snd_pcm_ioplug_callback_t made{};
  made.start = start;
  made.stop = stop;
  made.prepare = prepare;
  made.pointer = pointer;
  made.transfer = transfer;
  made.close = close_device;
  return made;
}
const snd_pcm_ioplug_callback_t kCallbacks = callbacks();

int set_constraints(snd_pcm_ioplug_t* io) {
  static const unsigned int accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned int formats[] = {SND_PCM_FORMAT_S16};
  int failed = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses);
  if (failed == 0) failed = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
  if (failed == 0) failed = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
  if (failed == 0)
    failed = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000);
  if (failed == 0)
    failed = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
  if (failed == 0) failed = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
  return failed;
}

// The settings of the pcm definition; unknown ones are the library's own (type, comment).
bool read_settings(snd_config_t* conf, TestDevice& device, bool& leak) {
  snd_config_iterator_t i;
  snd_config_iterator_t next;
  snd_config_for_each(i, next, conf) {
    snd_config_t* entry = snd_config_iterator_entry(i);
    const char* id = nullptr;
    if (snd_config_get_id(entry, &id) < 0) continue;
    if (std::strcmp(id, "block") == 0) {
      const char* where = nullptr;
      if (snd_config_get_string(entry, &where) < 0) return false;
      if (std::strcmp(where, "open") == 0) device.blocks = Blocks::open;
      if (std::strcmp(where, "write") == 0) device.blocks = Blocks::write;
      if (std::strcmp(where, "close") == 0) device.blocks = Blocks::close;
    } else if (std::strcmp(id, "block_ms") == 0) {
      if (snd_config_get_integer(entry, &device.block_ms) < 0) return false;
    } else if (std::strcmp(id, "chatter") == 0) {
      device.chatter = snd_config_get_bool(entry) > 0;
    } else if (std::strcmp(id, "realtime") == 0) {
      device.realtime = snd_config_get_bool(entry) > 0;
    } else if (std::strcmp(id, "leak") == 0) {
      leak = snd_config_get_bool(entry) > 0;
    }
  }
  return true;
}

}  // namespace

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(gamedays_test) {
  (void)root;
  auto* device = new TestDevice;
  bool leak = false;
  if (!read_settings(conf, *device, leak) || ::pipe2(device->wake, O_CLOEXEC) != 0) {
    delete device;
    return -EINVAL;
  }
  // Left open for the rest of the process, as a library's connection kept for the next open.
  if (leak) (void)::open("/dev/null", O_RDONLY);
  block_here(*device, Blocks::open);
  device->io.version = SND_PCM_IOPLUG_VERSION;
  device->io.name = "gamedays test device";
  device->io.callback = &kCallbacks;
  device->io.private_data = device;
  device->io.poll_fd = device->wake[0];
  device->io.poll_events = POLLIN;
  // A poll on the device is always ready: its buffer never fills.
  (void)::write(device->wake[1], "x", 1);
  int failed = snd_pcm_ioplug_create(&device->io, name, stream, mode);
  if (failed < 0) {
    ::close(device->wake[0]);
    ::close(device->wake[1]);
    delete device;
    return failed;
  }
  failed = set_constraints(&device->io);
  if (failed < 0) {
    snd_pcm_ioplug_delete(&device->io);
    return failed;
  }
  *pcmp = device->io.pcm;
  return 0;
}

SND_PCM_PLUGIN_SYMBOL(gamedays_test)

}  // extern "C"
