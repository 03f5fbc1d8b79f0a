#include <string_view>

#include "console/audio/audio_internal.h"
#include "console/audio/speaker.h"
#include "console/platform/platform.h"

namespace gd::audio {
namespace {

constexpr std::string_view kAudioFileEntry = "GAMEDAYS_AUDIO_FILE=";

}  // namespace

std::unique_ptr<platform::Speaker> make_speaker(const platform::Environment& environment) {
  for (const std::string& entry : environment.entries()) {
    if (!entry.starts_with(kAudioFileEntry)) continue;
    // The first entry counts, as for getenv; set empty it names no file, which is the way
    // to turn a capture off.
    if (entry.size() == kAudioFileEntry.size()) break;
    return make_wav_speaker(entry.substr(kAudioFileEntry.size()));
  }
  return make_step_clock(make_device_sink());
}

}  // namespace gd::audio
