#include "tests/e2e/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>

namespace gd::e2e {
namespace {

constexpr std::size_t kHeaderBytes = 44;
// Runs of exact zeros at least this long are silence, not a wave passing through zero.
constexpr std::size_t kShortestSilence = 8;
// Crossings a steady period apart, within this fraction, belong to one tone.
constexpr double kPeriodTolerance = 0.01;
// Samples this close to zero are near an edge of the wave: their sign is not compared.
constexpr int kEdgeLevel = 1000;
// Predicted edges this close (in samples) are not compared either: the fitted period is not
// exact.
constexpr double kEdgeMargin = 0.25;

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t u16_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool tag_at(const std::vector<std::uint8_t>& bytes, std::size_t at, const char (&tag)[5]) {
  return std::equal(tag, tag + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

std::string header_problem(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kHeaderBytes) return "shorter than a header";
  if (!tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) return "not RIFF WAVE";
  if (!tag_at(bytes, 12, "fmt ") || u32_at(bytes, 16) != 16) return "no 16-byte fmt chunk";
  if (u16_at(bytes, 20) != 1 || u16_at(bytes, 22) != 1 || u32_at(bytes, 24) != kCaptureRate ||
      u32_at(bytes, 28) != 2 * kCaptureRate || u16_at(bytes, 32) != 2 || u16_at(bytes, 34) != 16) {
    return "not 48 kHz mono 16-bit PCM";
  }
  if (!tag_at(bytes, 36, "data")) return "no data chunk after fmt";
  if (u32_at(bytes, 4) != u32_at(bytes, 40) + 36) return "RIFF size does not match data size";
  return {};
}

// A rising zero crossing, at a fraction of a sample by linear interpolation.
std::vector<double> rising_crossings(const std::vector<std::int16_t>& x) {
  std::vector<double> found;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      found.push_back(static_cast<double>(i - 1) +
                      static_cast<double>(-x[i - 1]) / static_cast<double>(x[i] - x[i - 1]));
    }
  }
  return found;
}

// One tone's crossings: indices into the crossings, and the line fitted through them.
struct Run {
  std::size_t first = 0;
  std::size_t last = 0;
  double period = 0.0;
  double anchor = 0.0;  // where a period began, by the fit
};

void fit(const std::vector<double>& c, Run& run) {
  const double n = static_cast<double>(run.last - run.first + 1);
  double mean_k = 0.0;
  double mean_c = 0.0;
  for (std::size_t i = run.first; i <= run.last; ++i) {
    mean_k += static_cast<double>(i - run.first);
    mean_c += c[i];
  }
  mean_k /= n;
  mean_c /= n;
  double covariance = 0.0;
  double variance = 0.0;
  for (std::size_t i = run.first; i <= run.last; ++i) {
    const double dk = static_cast<double>(i - run.first) - mean_k;
    covariance += dk * (c[i] - mean_c);
    variance += dk * dk;
  }
  run.period = covariance / variance;
  run.anchor = mean_c - run.period * mean_k;
}

// Runs of at least two intervals; a lone odd interval is the seam between two tones.
std::vector<Run> runs_of(const std::vector<double>& c) {
  std::vector<Run> runs;
  std::size_t i = 0;
  while (i + 1 < c.size()) {
    const double period = c[i + 1] - c[i];
    std::size_t j = i + 1;
    while (j + 1 < c.size() && std::abs(c[j + 1] - c[j] - period) <= kPeriodTolerance * period) ++j;
    if (j - i >= 2) {
      Run run{i, j, 0.0, 0.0};
      fit(c, run);
      runs.push_back(run);
    }
    i = j;
  }
  return runs;
}

// +1, -1, 0 for silence; nullopt where the sign is not to be compared.
using Sign = std::optional<int>;

Sign sign_of_sample(std::int16_t value) {
  if (value == 0) return 0;
  if (std::abs(value) <= kEdgeLevel) return std::nullopt;
  return value > 0 ? 1 : -1;
}

// The square wave of `period` that began at `start`: high in the first half of each period.
Sign sign_of_square(std::int64_t i, std::int64_t start, double period) {
  const double into = std::fmod(static_cast<double>(i - start), period);
  const double half = period / 2;
  if (into < kEdgeMargin || std::abs(into - half) < kEdgeMargin || period - into < kEdgeMargin) {
    return std::nullopt;
  }
  return into < half ? 1 : -1;
}

struct Placed {
  std::int64_t start;
  double period;
};

// Disagreements between the samples in [from, to) and the tone before `start` (or silence)
// followed by the tone that begins at `start`.
int disagreements(const std::vector<std::int16_t>& x, std::int64_t from, std::int64_t to,
                  const std::optional<Placed>& before, std::int64_t start, double period) {
  int count = 0;
  for (std::int64_t i = std::max<std::int64_t>(from, 0); i < to; ++i) {
    const Sign actual = sign_of_sample(x[static_cast<std::size_t>(i)]);
    Sign expected;
    if (i >= start) {
      expected = sign_of_square(i, start, period);
    } else if (before) {
      expected = sign_of_square(i, before->start, before->period);
    } else {
      expected = 0;
    }
    if (actual && expected && *actual != *expected) ++count;
  }
  return count;
}

// The first zero of a run of zeros of at least kShortestSilence in [from, to), if any.
std::optional<std::int64_t> silence_in(const std::vector<std::int16_t>& x, std::int64_t from,
                                       std::int64_t to) {
  std::int64_t zeros = 0;
  for (std::int64_t i = std::max<std::int64_t>(from, 0); i < to; ++i) {
    zeros = x[static_cast<std::size_t>(i)] == 0 ? zeros + 1 : 0;
    if (zeros == static_cast<std::int64_t>(kShortestSilence)) return i + 1 - zeros;
  }
  return std::nullopt;
}

// One past the last non-zero sample before `to`, not before `from`.
std::int64_t end_of_sound(const std::vector<std::int16_t>& x, std::int64_t from, std::int64_t to) {
  std::int64_t end = to;
  while (end > from && x[static_cast<std::size_t>(end - 1)] == 0) --end;
  return end;
}

}  // namespace

WavCapture read_wav(const std::string& path, bool growing) {
  WavCapture capture;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    capture.problem = "cannot be opened";
    return capture;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  capture.file_bytes = bytes.size();
  capture.problem = header_problem(bytes);
  if (!capture.problem.empty()) return capture;
  capture.riff_size = u32_at(bytes, 4);
  capture.data_bytes = u32_at(bytes, 40);
  const std::uint64_t held = bytes.size() - kHeaderBytes;
  if (capture.data_bytes % 2 != 0) {
    capture.problem = "odd data size";
  } else if (growing ? capture.data_bytes > held : capture.data_bytes != held) {
    capture.problem = "data size " + std::to_string(capture.data_bytes) + " but " +
                      std::to_string(held) + " bytes follow the header";
  }
  if (!capture.problem.empty()) return capture;
  capture.samples.resize(capture.data_bytes / 2);
  for (std::size_t i = 0; i < capture.samples.size(); ++i) {
    capture.samples[i] = static_cast<std::int16_t>(u16_at(bytes, kHeaderBytes + 2 * i));
  }
  return capture;
}

std::vector<ToneSegment> find_tones(const std::vector<std::int16_t>& x) {
  const std::vector<double> c = rising_crossings(x);
  const std::vector<Run> runs = runs_of(c);
  const auto size = static_cast<std::int64_t>(x.size());
  std::vector<ToneSegment> tones;
  std::optional<Placed> previous;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    const auto first_crossing = static_cast<std::int64_t>(std::floor(c[run.first]));
    // Where this tone may begin: after the previous tone's last crossing, or in the silence.
    std::int64_t earliest = 0;
    if (r > 0) earliest = static_cast<std::int64_t>(std::ceil(c[runs[r - 1].last]));
    const auto gap = silence_in(x, earliest, first_crossing + 1);
    std::optional<Placed> before = gap ? std::nullopt : previous;
    if (gap) {
      if (!tones.empty())
        tones.back().length = end_of_sound(x, earliest, *gap + 1) - tones.back().start;
      earliest = *gap;
    }
    // The window compared: from the earliest start to two periods into the tone.
    const std::int64_t window_end =
        std::min<std::int64_t>(static_cast<std::int64_t>(c[run.last]),
                               first_crossing + static_cast<std::int64_t>(2 * run.period));
    std::optional<std::int64_t> best;
    int best_score = 0;
    for (int m = 0;; ++m) {
      const std::int64_t start = std::llround(run.anchor - m * run.period);
      if (start < earliest) break;
      const int score = disagreements(x, earliest, window_end, before, start, run.period);
      if (!best || score < best_score) {
        best = start;
        best_score = score;
      }
    }
    if (!best) best = std::max<std::int64_t>(earliest, std::llround(run.anchor));
    if (!tones.empty() && !gap) tones.back().length = *best - tones.back().start;
    tones.push_back(ToneSegment{*best, 0, kCaptureRate / run.period});
    previous = Placed{*best, run.period};
  }
  if (!tones.empty()) {
    const std::int64_t after = static_cast<std::int64_t>(std::ceil(c[runs.back().last]));
    const auto gap = silence_in(x, after, size);
    tones.back().length = (gap ? end_of_sound(x, after, *gap + 1) : size) - tones.back().start;
  }
  return tones;
}

double spectral_pitch(const std::vector<std::int16_t>& samples, const ToneSegment& tone,
                      double around_hz, double search) {
  constexpr int kGrid = 2000;
  const auto from = static_cast<std::size_t>(tone.start);
  const auto to = std::min(samples.size(), static_cast<std::size_t>(tone.start + tone.length));
  double best_hz = around_hz;
  double best_power = -1.0;
  for (int g = 0; g <= kGrid; ++g) {
    const double hz = around_hz * (1.0 - search + 2.0 * search * g / kGrid);
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / kCaptureRate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::size_t i = from; i < to; ++i) {
      const double s0 = samples[i] + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    if (power > best_power) {
      best_power = power;
      best_hz = hz;
    }
  }
  return best_hz;
}

std::int64_t step_sample(std::int64_t n) { return n * kCaptureRate * 2048 / 1193182; }

}  // namespace gd::e2e
