"""The music: an original loop in D minor for the last stand, 126 beats a
minute, 32 bars. Rendered on a circular buffer of exactly 32 bars, so every
tail that runs past the end sounds again at the start and the loop is
seamless."""

import numpy as np

from audio import RATE, normalise

BPM = 126
SIXTEENTH = RATE * 60 // BPM // 4          # 5250 samples, exact
BAR = SIXTEENTH * 16
BARS = 32
N = BAR * BARS                              # 2,688,000 samples, about 61 s
PEAK = 0.50                                 # about -6 dBFS, under the effects


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def place(buf, start, sig, pan=0.0):
    """Adds sig at start, wrapping round the end of the loop; pan -1..1."""
    idx = (start + np.arange(len(sig))) % N
    gl, gr = np.sqrt((1 - pan) / 2), np.sqrt((1 + pan) / 2)
    np.add.at(buf[:, 0], idx, sig * gl)
    np.add.at(buf[:, 1], idx, sig * gr)


def adsr(n, attack, release, sustain=1.0, decay=0.2):
    t = np.arange(n) / RATE
    dur = n / RATE
    a = np.clip(t / attack, 0, 1)
    d = sustain + (1 - sustain) * np.exp(-np.maximum(t - attack, 0) / decay)
    r = np.clip((dur - t) / release, 0, 1)
    return a * d * r


def additive(freq, n, harmonics, rolloff, decay_per=None, vibrato=0.0, seed=0):
    t = np.arange(n) / RATE
    phase_mod = 0.0
    if vibrato:
        depth = vibrato * np.clip((t - 0.18) / 0.3, 0, 1)
        phase_mod = depth * np.sin(2 * np.pi * 5.3 * t) / (2 * np.pi * 5.3) * freq * 2 * np.pi
    out = np.zeros(n)
    for h in range(1, harmonics + 1):
        if h * freq > 12000:
            break
        amp = 1.0 / h ** rolloff
        if decay_per is not None:
            amp = amp * np.exp(-t * decay_per * h)
        out += amp * np.sin(2 * np.pi * h * freq * t + h * phase_mod + seed * h)
    return out


# Chords: root (MIDI, bass octave) and triad tones (MIDI) per bar.
D, Bb, F, C, Gm, A, Am = ([50, 62, 65, 69], [46, 62, 65, 70], [41, 60, 65, 69], [48, 60, 64, 67],
                          [43, 62, 67, 70], [45, 61, 64, 69], [45, 60, 64, 69])
SECTION_A = [D, Bb, F, C, D, Bb, Gm, A]
SECTION_B = [Bb, C, Am, D, Gm, C, F, A]
CHORDS = SECTION_A + SECTION_A + SECTION_B + SECTION_A

# Melody, (MIDI note or None for a rest, length in beats), bar by bar.
MEL_A = [[(69, 1.5), (70, .5), (69, 1), (67, 1)], [(65, 2), (62, 2)],
         [(65, 1.5), (67, .5), (69, 1), (72, 1)], [(67, 3), (64, 1)],
         [(69, 1.5), (70, .5), (72, 1), (74, 1)], [(77, 2), (74, 1), (72, 1)],
         [(70, 1.5), (69, .5), (67, 1), (70, 1)], [(69, 3), (61, 1)]]
MEL_A2 = MEL_A[:4] + [[(74, 1.5), (76, .5), (77, 1), (74, 1)], [(77, 1), (79, 1), (77, 1), (74, 1)],
                      [(70, 1), (74, 1), (72, 1), (70, 1)], [(69, 4)]]
MEL_B = [[(74, 2), (77, 2)], [(76, 1.5), (72, .5), (67, 2)], [(69, 1), (72, 1), (76, 2)],
         [(74, 4)], [(70, 1), (74, 1), (79, 2)], [(76, 1.5), (77, .5), (76, 1), (72, 1)],
         [(77, 1.5), (76, .5), (74, 1), (72, 1)], [(73, 2), (76, 2)]]
MELODY = MEL_A + MEL_A2 + MEL_B + MEL_A2


def lead(buf):
    beat = SIXTEENTH * 4
    for bar, notes in enumerate(MELODY):
        pos = bar * BAR
        for note, beats in notes:
            n = int(beats * beat)
            if note is not None:
                tail = n + int(0.25 * RATE)
                sig = additive(hz(note), tail, 10, 1.35, vibrato=0.006, seed=note)
                sig *= adsr(tail, 0.04, 0.3, 0.75, 0.3)
                gain = 0.16 if bar < 24 else 0.15
                place(buf, pos, sig * gain, -0.1)
                if bar >= 24:   # the last section doubles the line an octave up
                    up = additive(hz(note + 12), tail, 6, 1.6, vibrato=0.006, seed=note + 1)
                    place(buf, pos, up * adsr(tail, 0.05, 0.3, 0.7, 0.3) * 0.07, 0.25)
            pos += n


def pad(buf):
    for bar, chord in enumerate(CHORDS):
        n = BAR + int(0.6 * RATE)
        for k, note in enumerate(chord[1:]):
            for v, det in enumerate((-0.11, 0.0, 0.11)):
                f = hz(note - 12 if k == 0 else note) * 2 ** (det / 12)
                sig = additive(f, n, 6, 1.6, seed=v + k * 3) * adsr(n, 0.35, 0.6)
                place(buf, bar * BAR, sig * 0.030, (v - 1) * 0.7)


def bass(buf):
    for bar, chord in enumerate(CHORDS):
        root = chord[0]
        for e in range(8):
            note = root + (12 if e in (3, 7) and bar >= 8 else 0)
            n = SIXTEENTH * 2
            sig = additive(hz(note), n, 12, 1.0, decay_per=2.5) * adsr(n, 0.004, 0.03)
            accent = 1.0 if e % 2 == 0 else 0.8
            place(buf, bar * BAR + e * SIXTEENTH * 2, sig * 0.13 * accent, 0.0)


def arp(buf):
    pattern = [0, 1, 2, 3, 2, 1, 3, 2]
    for bar, chord in enumerate(CHORDS):
        if bar < 16:
            continue
        tones = [chord[1], chord[2], chord[3], chord[1] + 12]
        for s in range(16):
            note = tones[pattern[s % 8]] + 12
            n = int(0.3 * RATE)
            sig = additive(hz(note), n, 8, 1.0, decay_per=4.0) * adsr(n, 0.002, 0.05)
            place(buf, bar * BAR + s * SIXTEENTH, sig * 0.035, 0.45 if s % 2 else 0.2)


def drum_voices():
    rng = np.random.default_rng(2024)
    t = np.arange(int(0.5 * RATE)) / RATE
    kick = np.sin(2 * np.pi * np.cumsum(45 + 110 * np.exp(-t / 0.03)) / RATE)
    kick = kick * np.exp(-t / 0.16) + rng.uniform(-1, 1, len(t)) * np.exp(-t / 0.002) * 0.3
    nz = rng.uniform(-1, 1, len(t))
    hi = np.diff(np.diff(nz, prepend=0), prepend=0) / 4
    snare = hi * 1.6 * np.exp(-t / 0.09) + np.sin(2 * np.pi * 185 * t) * np.exp(-t / 0.05) * 0.6
    hat = hi[: int(0.08 * RATE)] * np.exp(-t[: int(0.08 * RATE)] / 0.018)
    ohat = hi * np.exp(-t / 0.12) * 0.7
    tt = np.arange(int(0.7 * RATE)) / RATE
    tom = np.sin(2 * np.pi * np.cumsum(70 + 60 * np.exp(-tt / 0.05)) / RATE) * np.exp(-tt / 0.28)
    tom += rng.uniform(-1, 1, len(tt)) * np.exp(-tt / 0.01) * 0.25
    tc = np.arange(int(1.6 * RATE)) / RATE
    cn = rng.uniform(-1, 1, len(tc))
    crash = np.diff(cn, prepend=0) / 2 * np.exp(-tc / 0.5)
    return dict(kick=kick, snare=snare, hat=hat, ohat=ohat, tom=tom, crash=crash)


def drums(buf):
    v = drum_voices()
    for bar in range(BARS):
        base = bar * BAR
        section = bar // 8
        fill = bar % 4 == 3
        kicks = [0, 6, 8, 10] if section < 3 else [0, 3, 6, 8, 10, 14]
        for s in range(16):
            at = base + s * SIXTEENTH
            if fill and s >= 12:
                place(buf, at, v["tom"] * (0.5 + 0.1 * (s - 12)), -0.4 + 0.25 * (s - 12))
                continue
            if s in kicks:
                place(buf, at, v["kick"] * 0.55)
            if s in (4, 12):
                place(buf, at, v["snare"] * 0.32, 0.05)
            if s % 2 == 0:
                place(buf, at, v["hat"] * (0.16 if s % 4 == 0 else 0.11), 0.35)
            elif section >= 1:
                place(buf, at, (v["ohat"] if s in (6, 14) else v["hat"]) * 0.07, 0.35)
            # Taiko-like hits on the off-beats drive the second half.
            if section >= 2 and s in (2, 7):
                place(buf, at, v["tom"] * 0.22, -0.5)
        if bar % 8 == 0:
            place(buf, base, v["crash"] * 0.25, -0.3)


def reverb(x, seconds, seed, wet):
    """Circular convolution with a decaying noise tail, so the reverb wraps too."""
    rng = np.random.default_rng(seed)
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    ir = rng.uniform(-1, 1, n) * np.exp(-t / (seconds / 5))
    ir[: int(0.02 * RATE)] = 0
    ir /= np.sqrt(np.sum(ir ** 2))
    h = np.zeros(N)
    h[:n] = ir
    return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(h), N) * wet


def echo(x, delay, feedback, taps):
    out = np.zeros_like(x)
    g = feedback
    for k in range(1, taps + 1):
        out += np.roll(x, delay * k) * g
        g *= feedback
    return out


def render():
    dry = np.zeros((N, 2))
    wetbus = np.zeros((N, 2))
    melody = np.zeros((N, 2))
    lead(melody)
    pad(wetbus)
    arp(wetbus)
    bass(dry)
    drums(dry)
    melody += np.stack([echo(melody[:, 1], SIXTEENTH * 3, 0.3, 3),
                        echo(melody[:, 0], SIXTEENTH * 3, 0.3, 3)], axis=1)
    wetbus += melody
    mix = dry + wetbus
    for ch, seed in ((0, 5), (1, 6)):
        mix[:, ch] += reverb(wetbus[:, ch] + 0.3 * dry[:, ch], 2.0, seed, 0.35)
    mix = np.tanh(mix * 1.2) / 1.2   # gentle rounding of the loudest peaks
    return normalise(mix, PEAK)
