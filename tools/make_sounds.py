#!/usr/bin/python3
"""Synthesises the game's sound effects and music loops as WAV files.

Every sound of the game is made here from numbers, so the tree carries no
recorded audio and the build can remake any clip at will. The output is mono,
22050 Hz, 16-bit; a clip's name is its file name without ".wav", which is the
name scenes and code play it by. The same command always writes the same
bytes: all noise comes from random generators with fixed seeds.

Called by the build (cmake/Assets.cmake), one clip per call so clips build in
parallel:
  make_sounds.py --list                 prints the clip names, one a line
  make_sounds.py --out DIR NAME...      writes DIR/NAME.wav for each NAME
  make_sounds.py --out DIR              writes every clip

Standard library only: the build needs nothing beyond Python itself.
"""

import argparse
import array
import math
import os
import random
import sys
import wave

SR = 22050
TAU = 2.0 * math.pi


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def silence(seconds):
    return [0.0] * int(round(seconds * SR))


def mix_into(dst, src, start, gain=1.0, wrap=False):
    """Adds src to dst from sample `start`; with wrap, what runs past the end
    comes in again at the beginning, which is what makes a loop seamless."""
    n = len(dst)
    pos = 0
    while pos < len(src):
        at = start + pos
        if wrap:
            at %= n
        elif at >= n:
            return
        elif at < 0:
            pos = -start
            continue
        take = min(len(src) - pos, n - at)
        dst[at:at + take] = [d + gain * v for d, v in zip(dst[at:at + take], src[pos:pos + take])]
        pos += take


def fade_edges(x, fade_in=0.001, fade_out=0.01):
    """Ramps the ends so a clip never starts or stops with a click."""
    a = max(1, int(fade_in * SR))
    b = max(1, int(fade_out * SR))
    for i in range(min(a, len(x))):
        x[i] *= i / a
    for i in range(min(b, len(x))):
        x[len(x) - 1 - i] *= i / b
    return x


def lowpass(x, cutoff):
    """One-pole low-pass, for softening noise."""
    k = 1.0 - math.exp(-TAU * cutoff / SR)
    y = 0.0
    out = []
    for v in x:
        y += k * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    k = 1.0 - math.exp(-TAU * cutoff / SR)
    y = 0.0
    out = []
    for v in x:
        y += k * (v - y)
        out.append(v - y)
    return out


def bandpass_sweep(noise, centre, q):
    """State-variable band-pass whose centre frequency follows centre(t)."""
    low = band = 0.0
    damp = 1.0 / q
    out = []
    for i, v in enumerate(noise):
        f = 2.0 * math.sin(math.pi * min(centre(i / SR), SR * 0.2) / SR)
        high = v - low - damp * band
        band += f * high
        low += f * band
        out.append(band)
    return out


# --- instruments -----------------------------------------------------------

def pluck(freq, rng, seconds=None, velocity=1.0, bright=0.3, t60=None,
          position=0.13, bend=None, nail=0.08):
    """A plucked string (Karplus-Strong with a fractional, movable delay).

    bright (0 to 0.5) weights the loop's averaging filter: lower keeps more
    overtones ringing. position is where along the string it is plucked; near
    the bridge gives the thin, twangy tone of a zither string. bend(t), in
    semitones, lets the player press the string behind the bridge after the
    pluck, the zither's typical ornament. nail adds the short click of the
    fingernail or plectrum.
    """
    if t60 is None:
        t60 = max(0.8, 3.2 - 1.6 * math.log2(freq / 220.0))
    if seconds is None:
        seconds = min(2.2, 0.65 * t60)
    n = int(seconds * SR)
    period = SR / freq
    s = 0.5 - bright
    gain = 10.0 ** (-3.0 / (t60 * freq))

    # Excitation: the string's shape when let go, a triangle peaking at the
    # pluck position, roughened by a little noise; without DC, which would
    # otherwise ring on as a thump.
    length = max(2, int(period))
    apex = max(1.0, position * length)
    e = [(i / apex if i < apex else (length - i) / (length - apex)) + 0.25 * rng.uniform(-1.0, 1.0)
         for i in range(length)]
    e = lowpass(e, 1500.0 + 4500.0 * velocity)
    mean = sum(e) / length
    peak = max(1e-9, max(abs(v - mean) for v in e))
    e = [(v - mean) / peak * velocity for v in e]

    # The loop reads the string one period back, between samples by linear
    # interpolation, through the averaging filter: three taps in all. With a
    # bend the taps are worked out again every 16 samples.
    y = e + [0.0] * max(0, n - length)
    y = y[:n]
    block = 16 if bend is not None else n
    for b0 in range(0, n, block):
        p = period if bend is None else SR / (freq * 2.0 ** (bend(b0 / SR) / 12.0))
        d = p - s  # the averaging filter itself delays by s samples
        whole = int(d)
        frac = d - whole
        c0 = gain * (1.0 - s) * (1.0 - frac)
        c1 = gain * ((1.0 - s) * frac + s * (1.0 - frac))
        c2 = gain * s * frac
        for i in range(max(b0, whole + 2), min(n, b0 + block)):
            j = i - whole
            y[i] += c0 * y[j] + c1 * y[j - 1] + c2 * y[j - 2]

    if nail > 0.0:
        click = lowpass(highpass([rng.uniform(-1.0, 1.0) for _ in range(int(0.004 * SR))], 2000.0), 5000.0)
        for i, v in enumerate(click):
            y[i] += nail * velocity * v * (1.0 - i / len(click))
    return fade_edges(y, 0.0005, min(0.3, seconds * 0.3))


def bar_tone(freq, seconds, partials, velocity=1.0):
    """A struck bar (wood or metal): decaying sine partials.

    partials: (frequency ratio, level, decay time in seconds to 1/e).
    """
    n = int(seconds * SR)
    y = [0.0] * n
    for ratio, level, tau in partials:
        f = freq * ratio
        if f >= SR * 0.45:
            continue
        w = TAU * f / SR
        k = math.exp(-1.0 / (tau * SR))
        amp = level * velocity
        # A rotating phasor: cheaper than calling sin for every sample.
        c, sn = math.cos(w), math.sin(w)
        re, im = 1.0, 0.0
        for i in range(n):
            y[i] += amp * im
            re, im = re * c - im * sn, re * sn + im * c
            amp *= k
    return fade_edges(y, 0.0015, min(0.05, seconds * 0.3))


def soft_tone(freq, seconds, velocity=1.0, attack=0.015, glide=0.0):
    """A round, hollow tone for the failure sound; glide bends it down in
    semitones over its length."""
    n = int(seconds * SR)
    y = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / n
        f = freq * 2.0 ** (-glide * t * t / 12.0)
        ph += TAU * f / SR
        env = min(1.0, i / (attack * SR)) * (1.0 - t) ** 1.6
        y[i] = velocity * env * (math.sin(ph) + 0.28 * math.sin(2 * ph) + 0.1 * math.sin(3 * ph))
    return fade_edges(y, 0.001, 0.02)


def pad(freqs, seconds, level, attack, release):
    """A soft sustained chord: pairs of slightly detuned sines per note, so the
    chord breathes slowly instead of standing still."""
    n = int(seconds * SR)
    a = max(1, int(attack * SR))
    r = max(1, int(release * SR))
    g = level / (2.0 * len(freqs))
    y = [0.0] * n
    sin = math.sin
    for f in freqs:
        w1 = TAU * f * 0.9985 / SR
        w2 = TAU * f * 1.0015 / SR
        y = [v + sin(w1 * i) + sin(w2 * i + 1.7) for i, v in enumerate(y)]
    for i in range(min(a, n)):
        y[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(min(r, n)):
        y[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / r)
    return [g * v for v in y]


def woodblock(freq, velocity=1.0):
    return bar_tone(freq, 0.09, [(1.0, 1.0, 0.018), (2.32, 0.45, 0.009), (4.1, 0.15, 0.004)],
                    velocity)


def reverb_loop(dry, wet=0.25, room=0.82, damp=0.35):
    """A small room (four parallel combs into two all-passes) for a looping buffer.

    The reverb first runs over the loop's last seconds, so that the tail of the
    end is already sounding when the start is processed: the loop point then
    carries the same echo as every other moment.
    """
    n = len(dry)
    warm = min(n, int(3.0 * SR))
    feed = dry[n - warm:] + dry
    l0, l1, l2, l3, la, lb = 557, 593, 641, 677, 277, 219
    b0, b1, b2, b3, ba, bb = ([0.0] * k for k in (l0, l1, l2, l3, la, lb))
    i0 = i1 = i2 = i3 = ia = ib = 0
    s0 = s1 = s2 = s3 = 0.0
    d1 = 1.0 - damp
    out = [0.0] * len(feed)
    for k, v in enumerate(feed):
        x = v * 0.15
        o0 = b0[i0]; s0 = o0 * d1 + s0 * damp; b0[i0] = x + s0 * room
        o1 = b1[i1]; s1 = o1 * d1 + s1 * damp; b1[i1] = x + s1 * room
        o2 = b2[i2]; s2 = o2 * d1 + s2 * damp; b2[i2] = x + s2 * room
        o3 = b3[i3]; s3 = o3 * d1 + s3 * damp; b3[i3] = x + s3 * room
        acc = o0 + o1 + o2 + o3
        o = ba[ia]; ba[ia] = acc + o * 0.5; acc = o - acc
        o = bb[ib]; bb[ib] = acc + o * 0.5; acc = o - acc
        out[k] = acc
        i0 += 1
        if i0 == l0: i0 = 0
        i1 += 1
        if i1 == l1: i1 = 0
        i2 += 1
        if i2 == l2: i2 = 0
        i3 += 1
        if i3 == l3: i3 = 0
        ia += 1
        if ia == la: ia = 0
        ib += 1
        if ib == lb: ib = 0
    return [d + wet * w for d, w in zip(dry, out[warm:])]

# --- effects ---------------------------------------------------------------

def fx_panel_out(rng):
    """A panel sliding over paper: a soft band of noise that rises, sweeps up
    and settles, with a slight grain."""
    dur = 0.42
    n = int(dur * SR)
    noise = [rng.uniform(-1.0, 1.0) for _ in range(n)]
    y = bandpass_sweep(noise, lambda t: 500.0 + 2600.0 * math.sin(math.pi * min(1.0, t / dur * 0.85)), 1.3)
    grain = lowpass([rng.uniform(0.6, 1.0) for _ in range(n)], 60.0)
    for i in range(n):
        t = i / n
        env = math.sin(math.pi * t ** 0.7) ** 2
        y[i] *= env * grain[i]
    return fade_edges(y, 0.002, 0.03)


def fx_flip(rng):
    """A page turned over: a crisp flutter of high noise and the soft slap of
    the page landing."""
    dur = 0.26
    n = int(dur * SR)
    y = [0.0] * n
    noise = [rng.uniform(-1.0, 1.0) for _ in range(n)]
    crisp = bandpass_sweep(noise, lambda t: 2200.0 + 9000.0 * t, 1.8)
    # Three quick flutters as the page edge bends, then the landing.
    for start, level, tau in ((0.0, 0.7, 0.018), (0.035, 1.0, 0.022), (0.07, 0.6, 0.02)):
        s0 = int(start * SR)
        for i in range(s0, n):
            t = (i - s0) / SR
            y[i] += level * crisp[i] * math.exp(-t / tau) * min(1.0, t / 0.002)
    slap = bandpass_sweep([rng.uniform(-1.0, 1.0) for _ in range(n)], lambda t: 900.0, 2.0)
    s0 = int(0.12 * SR)
    for i in range(s0, n):
        t = (i - s0) / SR
        y[i] += 0.9 * slap[i] * math.exp(-t / 0.03) * min(1.0, t / 0.004)
    return fade_edges(y, 0.001, 0.03)


def fx_catch(rng):
    """Picking something up: a bright pluck with a grace note below it."""
    y = silence(0.75)
    mix_into(y, pluck(midi_hz(76), rng, seconds=0.3, velocity=0.55, bright=0.35), 0)
    mix_into(y, pluck(midi_hz(81), rng, seconds=0.69, velocity=1.0, bright=0.3, t60=1.4,
                      bend=lambda t: 0.25 * min(1.0, t / 0.05) - 0.25), int(0.055 * SR))
    return fade_edges(y, 0.001, 0.08)


def fx_failed(rng):
    """Something went wrong: two low, round tones falling a fourth."""
    y = silence(0.85)
    mix_into(y, soft_tone(midi_hz(55), 0.36, 0.9), 0)
    mix_into(y, soft_tone(midi_hz(50), 0.58, 1.0, glide=0.6), int(0.26 * SR))
    return lowpass(fade_edges(y, 0.001, 0.05), 1800.0)


def fx_success(rng):
    """Something made: a rising pentatonic arpeggio on a bright wooden bar with
    a bell's shimmer."""
    partials = [(1.0, 1.0, 0.32), (2.76, 0.32, 0.1), (5.40, 0.12, 0.05), (8.93, 0.05, 0.025),
                (2.0, 0.12, 0.45)]
    y = silence(0.95)
    notes = [(74, 0.0, 0.6), (78, 0.085, 0.7), (81, 0.17, 0.8), (86, 0.255, 1.0)]
    for note, start, vel in notes:
        length = 0.95 - start
        mix_into(y, bar_tone(midi_hz(note), length, partials, vel), int(start * SR))
    return fade_edges(y, 0.001, 0.15)


def fx_click(rng):
    """A button: a soft tap on a small block of wood."""
    y = woodblock(1250.0, 1.0)
    tick = lowpass([rng.uniform(-1.0, 1.0) for _ in range(int(0.002 * SR))], 4000.0)
    for i, v in enumerate(tick):
        y[i] += 0.3 * v
    return fade_edges(y, 0.0005, 0.02)


# --- music -----------------------------------------------------------------

def vibrato(start=0.25, depth=0.22, rate=5.2):
    return lambda t: 0.0 if t < start else depth * min(1.0, (t - start) / 0.3) * math.sin(TAU * rate * (t - start))


def press_up(semitones=2.0, at=0.04, over=0.14):
    """The string is plucked a step low and pressed up to the written note."""
    def bend(t):
        if t < at:
            return -semitones
        return -semitones * max(0.0, 1.0 - (t - at) / over) ** 2
    return bend


def render_song(song, rng):
    """Plays a song description into a seamless loop.

    song: tempo (beats per minute), beats (loop length), melody and bass as
    lists of (note, beats, extra) played one after the other (note None is a
    rest; extra is a velocity or a dict with vel/orn/gliss), chords as
    (beats, [notes]), optional percussion as (beat, frequency, velocity).
    """
    beat = 60.0 / song["tempo"]
    total = int(round(song["beats"] * beat * SR))
    y = [0.0] * total

    def lay(line, gain, bright, nail):
        t = 0.0
        for note, beats, extra in line:
            opts = extra if isinstance(extra, dict) else {"vel": extra}
            if note is not None:
                start = int(round(t * beat * SR))
                run = opts.get("gliss")
                if run:
                    # A sweep across the strings into the note, each string
                    # left to ring.
                    step = opts.get("step", 0.045)
                    for k, g in enumerate(run):
                        v = 0.35 + 0.35 * k / len(run)
                        mix_into(y, pluck(midi_hz(g), rng, velocity=v, bright=bright, nail=nail),
                                 start - int((len(run) - k) * step * SR), gain, wrap=True)
                orn = opts.get("orn")
                bend = None
                if orn == "vib":
                    bend = vibrato()
                elif orn == "up":
                    bend = press_up()
                mix_into(y, pluck(midi_hz(note), rng, velocity=opts.get("vel", 0.8), bright=bright,
                                  bend=bend, nail=nail), start, gain, wrap=True)
            t += beats
        assert abs(t - song["beats"]) < 1e-6, (song["name"], t)

    lay(song["melody"], 1.0, song.get("bright", 0.3), 0.08)
    if song.get("bass"):
        lay(song["bass"], song.get("bass_gain", 0.55), 0.42, 0.03)

    t = 0.0
    for beats, notes in song["chords"]:
        start = int(round(t * beat * SR))
        overlap = 0.6
        seg = pad([midi_hz(m) for m in notes], beats * beat + overlap, song.get("pad", 0.22),
                  attack=min(1.2, beats * beat * 0.45), release=overlap + 0.5)
        mix_into(y, seg, start, wrap=True)
        t += beats
    assert abs(t - song["beats"]) < 1e-6, (song["name"], t)

    for b, freq, vel in song.get("perc", []):
        mix_into(y, woodblock(freq, vel), int(round(b * beat * SR)), song.get("perc_gain", 0.3), wrap=True)

    y = reverb_loop(y, wet=song.get("wet", 0.3))
    mean = sum(y) / len(y)
    return [v - mean for v in y]


# D gong mode (D E F# A B): the workshop's calm theme, eight bars of 4/4.
D4, E4, F4, A4, B4, D5, E5, F5, A5 = 62, 64, 66, 69, 71, 74, 76, 78, 81

WORKSHOP = {
    "name": "workshop_bgm", "tempo": 96, "beats": 32, "wet": 0.35,
    "melody": [
        (A4, 1, 0.8), (B4, 0.5, 0.6), (A4, 0.5, 0.55), (F4, 1, 0.7), (E4, 1, 0.65),
        (D4, 1.5, 0.75), (E4, 0.5, 0.55), (F4, 2, {"vel": 0.75, "orn": "vib"}),
        (A4, 1, 0.8), (D5, 1, 0.85), (B4, 1, 0.7), (A4, 0.5, 0.6), (B4, 0.5, 0.6),
        (A4, 3, {"vel": 0.8, "orn": "vib"}), (None, 1, 0),
        (F5, 1, {"vel": 0.85, "gliss": [D4, E4, F4, A4, B4, D5, E5]}), (E5, 0.5, 0.6), (D5, 0.5, 0.6),
        (B4, 1, 0.7), (A4, 1, 0.7),
        (B4, 1, {"vel": 0.75, "orn": "up"}), (A4, 0.5, 0.6), (F4, 0.5, 0.55), (E4, 2, {"vel": 0.7, "orn": "vib"}),
        (F4, 1, 0.7), (A4, 1, 0.75), (E4, 1, 0.65), (F4, 0.5, 0.55), (E4, 0.5, 0.55),
        (D4, 3, {"vel": 0.8, "orn": "vib"}), (None, 1, 0),
    ],
    "bass": [
        (38, 2, 0.7), (45, 2, 0.5),
        (35, 2, 0.7), (42, 2, 0.5),
        (40, 2, 0.7), (47, 2, 0.5),
        (45, 2, 0.7), (40, 2, 0.5),
        (35, 2, 0.7), (42, 2, 0.5),
        (40, 2, 0.7), (47, 2, 0.5),
        (45, 2, 0.7), (40, 2, 0.5),
        (38, 2, 0.7), (45, 2, 0.5),
    ],
    "chords": [
        (4, [50, 57, 66]), (4, [47, 54, 62]), (4, [52, 59, 62]), (4, [45, 57, 64]),
        (4, [47, 54, 62]), (4, [52, 59, 66]), (4, [45, 52, 57]), (4, [50, 57, 64]),
    ],
}

# A yu mode (A C D E G): the bamboo forest, slow and open, four bars.
FOREST = {
    "name": "forest_bgm", "tempo": 60, "beats": 16, "wet": 0.45, "pad": 0.26, "bright": 0.34,
    "melody": [
        (69, 1.5, {"vel": 0.7, "orn": "vib"}), (72, 0.5, 0.55), (74, 2, {"vel": 0.7, "orn": "up"}),
        (76, 1, 0.7), (74, 0.5, 0.55), (72, 0.5, 0.5), (69, 2, {"vel": 0.65, "orn": "vib"}),
        (67, 1, 0.6), (69, 1, 0.65), (72, 1, 0.65), (76, 1, {"vel": 0.7, "gliss": [64, 67, 69, 72]}),
        (74, 1.5, {"vel": 0.7, "orn": "vib"}), (72, 0.5, 0.5), (69, 2, {"vel": 0.7, "orn": "vib"}),
    ],
    "bass": [(45, 4, 0.6), (43, 4, 0.55), (40, 4, 0.6), (45, 4, 0.55)],
    "chords": [(4, [57, 64, 72]), (4, [55, 62, 69]), (4, [52, 59, 67]), (4, [57, 64, 69])],
}

# G gong mode (G A B D E): the fair, lively, with a wood block keeping time.
FAIR = {
    "name": "fair_bgm", "tempo": 120, "beats": 32, "wet": 0.22, "pad": 0.16, "bright": 0.26,
    "melody": [
        (67, 0.5, 0.8), (69, 0.5, 0.6), (71, 0.5, 0.7), (74, 0.5, 0.7), (76, 1, 0.8), (74, 1, 0.7),
        (71, 0.5, 0.7), (74, 0.5, 0.6), (71, 0.5, 0.6), (69, 0.5, 0.6), (67, 2, {"vel": 0.75, "orn": "vib"}),
        (69, 0.5, 0.7), (71, 0.5, 0.6), (74, 1, 0.75), (76, 0.5, 0.7), (79, 0.5, 0.8), (76, 1, 0.7),
        (74, 0.5, 0.7), (76, 0.5, 0.6), (74, 0.5, 0.6), (71, 0.5, 0.6), (69, 2, {"vel": 0.75, "orn": "up"}),
        (79, 1, {"vel": 0.85, "gliss": [67, 69, 71, 74, 76]}), (76, 0.5, 0.7), (74, 0.5, 0.6),
        (76, 1, 0.75), (79, 1, 0.75),
        (81, 0.5, 0.8), (79, 0.5, 0.6), (76, 0.5, 0.65), (74, 0.5, 0.6), (71, 2, {"vel": 0.75, "orn": "vib"}),
        (69, 0.5, 0.7), (71, 0.5, 0.6), (74, 0.5, 0.7), (71, 0.5, 0.6), (69, 1, 0.7), (64, 1, 0.65),
        (67, 3, {"vel": 0.8, "orn": "vib"}), (None, 1, 0),
    ],
    "bass": [(n, 1, v) for bar in ([43, 50], [40, 47], [45, 52], [38, 45], [40, 47], [43, 50], [38, 45], [43, 50])
             for n, v in ((bar[0], 0.75), (bar[1], 0.5), (bar[0] + 12, 0.45), (bar[1], 0.5))],
    "bass_gain": 0.45,
    "chords": [(4, [55, 62, 71]), (4, [52, 59, 67]), (4, [57, 64, 69]), (4, [50, 57, 64]),
               (4, [52, 59, 67]), (4, [55, 62, 71]), (4, [50, 57, 62]), (4, [55, 62, 67])],
    "perc": [(b + off, f, v) for b in range(0, 32, 2)
             for off, f, v in ((0.0, 1100.0, 0.8), (1.0, 1100.0, 0.5), (1.5, 1500.0, 0.4))],
    "perc_gain": 0.28,
}

# The ending: the workshop's second half, slower and warmer, resolving home.
ENDING = {
    "name": "end_bgm", "tempo": 72, "beats": 16, "wet": 0.42, "pad": 0.26, "bright": 0.32,
    "melody": [
        (F5, 1, {"vel": 0.8, "gliss": [D4, E4, F4, A4, B4, D5, E5]}), (E5, 0.5, 0.6), (D5, 0.5, 0.6),
        (B4, 1, 0.7), (A4, 1, 0.7),
        (B4, 1, {"vel": 0.75, "orn": "up"}), (A4, 0.5, 0.6), (F4, 0.5, 0.55), (E4, 2, {"vel": 0.7, "orn": "vib"}),
        (F4, 1, 0.7), (A4, 1, 0.75), (E4, 1, 0.65), (F4, 0.5, 0.55), (E4, 0.5, 0.55),
        (D4, 3, {"vel": 0.8, "orn": "vib"}), (None, 1, 0),
    ],
    "bass": [(35, 4, 0.6), (40, 4, 0.6), (45, 4, 0.6), (38, 4, 0.65)],
    "chords": [(4, [47, 54, 62, 66]), (4, [52, 59, 62, 66]), (4, [45, 52, 57, 64]), (4, [50, 57, 62, 66])],
}


# name: (maker, random seed, peak level). Peaks set the clips' loudness
# relative to one another: taps quiet, results clear, music with headroom.
CLIPS = {
    "panelOut": (fx_panel_out, 11, 0.55),
    "flip": (fx_flip, 12, 0.6),
    "catch": (fx_catch, 13, 0.75),
    "failed": (fx_failed, 14, 0.75),
    "success": (fx_success, 15, 0.8),
    "click": (fx_click, 16, 0.45),
    "workshop_bgm": (lambda rng: render_song(WORKSHOP, rng), 21, 0.7),
    "forest_bgm": (lambda rng: render_song(FOREST, rng), 22, 0.7),
    "fair_bgm": (lambda rng: render_song(FAIR, rng), 23, 0.7),
    "end_bgm": (lambda rng: render_song(ENDING, rng), 24, 0.7),
}


def write_wav(path, samples, peak):
    top = max(1e-9, max(abs(v) for v in samples))
    scale = peak * 32767.0 / top
    pcm = array.array("h", (max(-32767, min(32767, int(round(v * scale)))) for v in samples))
    if sys.byteorder == "big":
        pcm.byteswap()
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--list", action="store_true", help="print the clip names and stop")
    ap.add_argument("--out", help="folder for the WAV files")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    if args.list:
        print("\n".join(CLIPS))
        return 0
    if not args.out:
        ap.error("--out is needed")
    unknown = [n for n in args.names if n not in CLIPS]
    if unknown:
        ap.error("no such clip: " + ", ".join(unknown))
    os.makedirs(args.out, exist_ok=True)
    for name in args.names or list(CLIPS):
        maker, seed, peak = CLIPS[name]
        samples = maker(random.Random(seed))
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, samples, peak)
        print(f"make_sounds: {name}.wav {len(samples) / SR:.2f} s, {os.path.getsize(path) // 1024} KB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
