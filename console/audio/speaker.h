// The speaker the POSIX platform plays its tones on.
#pragma once

#include <memory>

#include "console/platform/audio.h"
#include "console/platform/platform.h"

namespace gd::audio {

// The speaker of this process: the file named by GAMEDAYS_AUDIO_FILE, else the audio device,
// else a silent clock with the same timing.
std::unique_ptr<platform::Speaker> make_speaker(const platform::Environment& environment);

}  // namespace gd::audio
