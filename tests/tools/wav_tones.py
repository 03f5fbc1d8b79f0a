#!/usr/bin/env python3
"""Prints the tone segments of a GAMEDAYS speaker capture (GAMEDAYS_AUDIO_FILE).

Usage: wav_tones.py FILE.wav
One line per tone: start sample, length in samples, length in steps, frequency in Hz.

Each tone begins its square-wave period at its first sample, so a tone's start is found to the
sample: it is the earliest sample from which the wave repeats with the tone's own period.
"""
import struct
import sys
import wave

SAMPLE_RATE = 48000
SAMPLES_PER_STEP = SAMPLE_RATE * 2048 / 1193182
TOLERANCE = 0.05 * 32768  # per sample, when comparing a period with the next


def read_samples(path):
    with wave.open(path, "rb") as f:
        if (f.getframerate(), f.getnchannels(), f.getsampwidth()) != (SAMPLE_RATE, 1, 2):
            sys.exit("expected 48 kHz mono 16-bit PCM")
        data = f.readframes(f.getnframes())
    return list(struct.unpack("<%dh" % (len(data) // 2), data))


def rising_crossings(x):
    return [i for i in range(1, len(x)) if x[i - 1] < 0 <= x[i]]


def group_by_period(crossings):
    """Runs of crossings a steady period apart: [(first, last, period)]."""
    groups = []
    i = 0
    while i + 1 < len(crossings):
        period = crossings[i + 1] - crossings[i]
        j = i + 1
        while j + 1 < len(crossings) and abs(crossings[j + 1] - crossings[j] - period) <= 2:
            j += 1
        # A lone interval is the seam between two tones, not a tone.
        if j - i >= 2:
            groups.append([crossings[i], crossings[j], (crossings[j] - crossings[i]) / (j - i)])
        i = j
    return groups


def repeats(x, at, period):
    return at + period < len(x) and abs(x[at] - x[at + period]) <= TOLERANCE


def find_start(x, first, period, floor):
    """Walks back from the first crossing while the wave still repeats with its period."""
    p = round(period)
    at = first
    while at - 1 > floor and repeats(x, at - 1, p):
        at -= 1
    return at


def find_end(x, last, period, limit):
    p = round(period)
    at = last
    while at < limit and at - p >= 0 and abs(x[at] - x[at - p]) <= TOLERANCE and (x[at] != 0 or x[at - p] == 0):
        at += 1
    return at


def tones(x):
    groups = group_by_period(rising_crossings(x))
    found = []
    floor = 0
    for n, (first, last, period) in enumerate(groups):
        start = find_start(x, first, period, floor)
        limit = groups[n + 1][0] if n + 1 < len(groups) else len(x)
        end = find_end(x, last, period, limit)
        found.append((start, end, SAMPLE_RATE / period))
        floor = end - 1
    # A tone's end is where the next begins when they touch.
    merged = []
    for n, (start, end, hz) in enumerate(found):
        if n + 1 < len(found) and found[n + 1][0] < end:
            end = found[n + 1][0]
        merged.append((start, end - start, hz))
    return merged


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    x = read_samples(sys.argv[1])
    print("start_sample length_samples length_steps frequency_hz")
    for start, length, hz in tones(x):
        print("%d %d %.2f %.2f" % (start, length, length / SAMPLES_PER_STEP, hz))


if __name__ == "__main__":
    main()
