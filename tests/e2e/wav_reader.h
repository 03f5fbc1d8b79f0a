// Reads a speaker capture (GAMEDAYS_AUDIO_FILE: 48 kHz, mono, 16-bit PCM) and finds the tones
// in it, to the sample, without knowing which tones to expect.
//
// A tone of the speaker is a square wave that begins its period at its first sample, so its
// rising zero crossings lie at start + k * period. The crossings of one tone are fitted with a
// line, which gives its pitch and where its period began; of the starts that fit (one period
// earlier, two, ...), the one whose square wave agrees with the samples on both sides of it is
// the tone's first sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gd::e2e {

inline constexpr int kCaptureRate = 48000;

struct WavCapture {
  std::vector<std::int16_t> samples;  // the samples the header counts
  std::uint64_t file_bytes = 0;
  std::uint32_t riff_size = 0;  // as the header says
  std::uint32_t data_bytes = 0;
  // Empty when the header is that of 48 kHz mono 16-bit PCM whose sizes fit the file: equal
  // to it, or, with `growing`, no more than it (the samples are written before the sizes).
  std::string problem;
};

// `growing`: the file may be being written; samples beyond the header's count are ignored.
WavCapture read_wav(const std::string& path, bool growing = false);

struct ToneSegment {
  std::int64_t start = 0;   // first sample
  std::int64_t length = 0;  // in samples; the tone ends where the next begins or silence does
  double pitch_hz = 0.0;    // from the fitted rising zero crossings
};

std::vector<ToneSegment> find_tones(const std::vector<std::int16_t>& samples);

// The frequency near `around_hz` (within `search`, a fraction of it) at which the segment's
// spectrum (Goertzel) peaks: a second measure of the pitch, independent of the crossings.
double spectral_pitch(const std::vector<std::int16_t>& samples, const ToneSegment& tone,
                      double around_hz, double search = 0.02);

// Where step n of the step clock falls in a stream started at sample 0:
// floor(n * 48000 * 2048 / 1193182).
std::int64_t step_sample(std::int64_t n);

}  // namespace gd::e2e
