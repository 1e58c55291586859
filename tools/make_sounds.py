#!/usr/bin/env python3
"""Writes the game's sound effects and its music loop as 16-bit mono WAV files.

Everything is synthesised from sine, square and noise voices with a fixed random seed, so
running it again writes the same bytes. Usage:

    tools/make_sounds.py [content folder]     (default: the project's content/)

The files land in <content>/audio/sfx/ and <content>/audio/music/; the clip assets that name
them sit beside them as JSON.
"""

import math
import os
import random
import struct
import sys
import wave

# Everything at the game's output rate, so the game copies the sounds as they load and never
# resamples them; mono (the game plays it on both sides) keeps the files half the size.
OUTPUT_RATE = 48000
EFFECT_RATE = OUTPUT_RATE
MUSIC_RATE = OUTPUT_RATE


def write_wav(path, rate, samples):
    """Writes `samples` (floats, -1..1) as 16-bit mono PCM, clipped."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = bytearray()
    for s in samples:
        frames += struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def envelope(t, attack, decay):
    """A fast attack, then an exponential decay with time constant `decay` seconds."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def sweep(duration, f0, f1, rate, shape="sine", attack=0.005, decay=0.1):
    """A tone gliding from f0 to f1 Hz (exponentially), under an attack-decay envelope."""
    out = []
    phase = 0.0
    n = int(duration * rate)
    for i in range(n):
        t = i / rate
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        phase += 2 * math.pi * f / rate
        if shape == "square":
            v = 0.6 * math.copysign(1.0, math.sin(phase)) + 0.4 * math.sin(phase)
        else:
            v = math.sin(phase)
        out.append(v * envelope(t, attack, decay))
    return fade_out(out, rate)


def noise(duration, rate, rng, smoothing, attack=0.002, decay=0.03):
    """Low-passed noise under an attack-decay envelope; higher `smoothing` is darker."""
    out = []
    level = 0.0
    for i in range(int(duration * rate)):
        level += (rng.uniform(-1, 1) - level) * (1.0 - smoothing)
        out.append(level * envelope(i / rate, attack, decay))
    peak = max(1e-9, max(abs(v) for v in out))
    return fade_out([v / peak for v in out], rate)


def fade_out(samples, rate, seconds=0.004):
    """Ends at silence, so a one-shot never clicks when it stops."""
    n = min(len(samples), int(seconds * rate))
    for i in range(n):
        samples[len(samples) - n + i] *= 1.0 - (i + 1) / n
    return samples


def mix(*layers):
    length = max(len(layer) for layer, _ in layers)
    out = [0.0] * length
    for layer, gain in layers:
        for i, v in enumerate(layer):
            out[i] += v * gain
    return out


def sequence(notes, rate, shape="sine", decay=0.12):
    """Notes as (start seconds, frequency, length seconds), mixed into one line."""
    end = max(start + length for start, _, length in notes)
    out = [0.0] * int(end * rate + 1)
    for start, f, length in notes:
        tone = sweep(length, f, f, rate, shape, attack=0.003, decay=decay)
        offset = int(start * rate)
        for i, v in enumerate(tone):
            out[offset + i] += v
    return out


def note(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def effects(rng):
    r = EFFECT_RATE
    return {
        "button_click": mix((sweep(0.04, 2200, 1600, r, decay=0.008), 0.5),
                            (noise(0.03, r, rng, 0.2, decay=0.004), 0.3)),
        "jump": mix((sweep(0.18, 280, 720, r, "square", decay=0.08), 0.35)),
        "land": mix((sweep(0.16, 140, 55, r, decay=0.05), 0.55),
                    (noise(0.12, r, rng, 0.9, decay=0.03), 0.25)),
        "footstep": mix((noise(0.09, r, rng, 0.85, decay=0.02), 0.45)),
        "dead": mix((sweep(0.7, 620, 90, r, "square", attack=0.01, decay=0.35), 0.35),
                     (noise(0.4, r, rng, 0.95, decay=0.15), 0.2)),
        "checkpoint": mix((sequence([(0.0, note(3), 0.3), (0.08, note(7), 0.3),
                                     (0.16, note(10), 0.3), (0.24, note(15), 0.45)],
                                    r, decay=0.15), 0.3)),
        "coin": mix((sequence([(0.0, note(14), 0.08), (0.07, note(19), 0.2)],
                              r, "square", decay=0.07), 0.3)),
        # Two short beeps, the second higher: the red light is about to come on.
        "get_ready": mix((sequence([(0.0, note(5), 0.12), (0.22, note(12), 0.2)],
                                   r, "square", decay=0.06), 0.3)),
    }


# Clip assets this script writes beside their sounds (asset name: sound name); the older
# effects' assets are written by hand.
CLIP_ASSETS = {"GetReady": "get_ready"}


def write_clip_asset(content, asset, sound):
    path = os.path.join(content, "audio", "sfx", asset + ".json")
    with open(path, "w") as out:
        out.write('{"type": "AudioClip", "file": "audio/sfx/%s.wav"}\n' % sound)


def music(rng):
    """Eight bars at 120 beats a minute (16 s) that loop seamlessly: every note ends in time."""
    r = MUSIC_RATE
    beat = 0.5
    bars = 8
    length = int(bars * 4 * beat * r)
    out = [0.0] * length

    def add(layer, start, gain):
        offset = int(start * r)
        for i, v in enumerate(layer):
            if offset + i < length:
                out[offset + i] += v * gain

    # A minor, F, C, G, twice; roots in semitones from A4.
    chords = [(-12, [0, 3, 7]), (-16, [0, 4, 7]), (-21, [0, 4, 7]), (-14, [0, 4, 7])] * 2
    melody = [0, 3, 7, 5, 3, 0, -2, 0, 3, 5, 7, 10, 7, 5, 3, 2]
    for bar, (root, triad) in enumerate(chords):
        start = bar * 4 * beat
        for b in range(4):  # bass on every beat, octave jump on the off-beats
            add(sweep(beat * 0.9, note(root - 12 + (12 if b % 2 else 0)),
                      note(root - 12 + (12 if b % 2 else 0)), r, "square", decay=0.12),
                start + b * beat, 0.16)
        for step in triad:  # a soft pad for the whole bar
            add(sweep(4 * beat * 0.95, note(root + step), note(root + step), r,
                      attack=0.08, decay=1.2), start, 0.07)
        for h in range(8):  # hats on the eighths
            add(noise(0.05, r, rng, 0.1, decay=0.01), start + h * beat / 2,
                0.05 if h % 2 else 0.08)
        for m in range(2):  # two melody notes a bar, walking the line above
            pitch = melody[(bar * 2 + m) % len(melody)]
            add(sweep(2 * beat * 0.9, note(pitch), note(pitch), r, decay=0.35),
                start + m * 2 * beat, 0.12)
    return out


def main(content):
    content = str(content)
    rng = random.Random(20240611)
    for name, samples in effects(rng).items():
        write_wav(os.path.join(content, "audio", "sfx", name + ".wav"), EFFECT_RATE, samples)
    write_wav(os.path.join(content, "audio", "music", "background.wav"), MUSIC_RATE, music(rng))
    for asset, sound in CLIP_ASSETS.items():
        write_clip_asset(content, asset, sound)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
