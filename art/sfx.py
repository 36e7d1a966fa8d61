"""The nine sound effects, synthesised from noise, sweeps and partials."""

import numpy as np

from audio import RATE, normalise

PEAK = 0.85   # about -1.4 dBFS, room for the encoder's overshoot


def t_of(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def env(t, attack, decay):
    """A fast rise and an exponential fall (decay: seconds to 1/e)."""
    a = np.clip(t / max(attack, 1e-5), 0, 1)
    return a * np.exp(-np.maximum(t - attack, 0) / decay)


def lowpass(x, cutoff):
    """A one-pole low-pass filter; cutoff may change over time (array)."""
    cutoff = np.broadcast_to(np.asarray(cutoff, dtype=float), x.shape)
    a = 1 - np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc += a[i] * (x[i] - acc)
        y[i] = acc
    return y


def highpass(x, cutoff):
    return x - lowpass(x, cutoff)


def sweep(t, f0, f1, curve=1.0):
    """A sine whose frequency glides from f0 to f1 over the length of t."""
    u = (t / t[-1]) ** curve
    f = f0 + (f1 - f0) * u
    return np.sin(2 * np.pi * np.cumsum(f) / RATE)


def noise(n, seed):
    return np.random.default_rng(seed).uniform(-1, 1, n)


def bow_shot():
    """A bowstring's twang and the hiss of the shaft leaving."""
    t = t_of(0.35)
    twang = (sweep(t, 220, 150, 0.3) + 0.4 * sweep(t, 440, 300, 0.3)) * env(t, 0.002, 0.06)
    hiss = highpass(noise(len(t), 1), 2500) * env(t, 0.01, 0.08) * 0.6
    click = noise(len(t), 2) * env(t, 0.0005, 0.004)
    return twang + hiss + click


def arrow_hit():
    """A shaft biting into stone: a dry knock and a short rattle."""
    t = t_of(0.3)
    knock = lowpass(noise(len(t), 3), 1800) * env(t, 0.001, 0.02) * 2.5
    thud = np.sin(2 * np.pi * 95 * t) * env(t, 0.002, 0.05)
    rattle = np.sin(2 * np.pi * 610 * t) * env(t, 0.001, 0.05) * (1 + np.sin(2 * np.pi * 60 * t))
    return knock + thud + 0.25 * rattle


def blade_slash():
    """A heavy cleaver cutting the air and a ringing edge."""
    t = t_of(0.6)
    cut = lowpass(noise(len(t), 4), 800 + 7000 * np.exp(-((t - 0.12) / 0.07) ** 2))
    cut *= np.exp(-((t - 0.12) / 0.09) ** 2) * 2.0
    ring = sum(np.sin(2 * np.pi * f * t) * a for f, a in ((2960, 0.5), (4410, 0.3), (6230, 0.2)))
    ring *= env(np.maximum(t - 0.1, 0), 0.005, 0.15) * (t > 0.1) * 0.35
    return cut + ring


def break_body():
    """Something struck hard and breaking: a thump and a burst of crackles."""
    t = t_of(0.55)
    thump = sweep(t, 140, 40, 0.4) * env(t, 0.002, 0.08)
    rng = np.random.default_rng(6)
    crack = np.zeros_like(t)
    for _ in range(18):
        at = int(abs(rng.normal(0.0, 0.09)) * RATE)
        n = int(0.012 * RATE)
        if at + n < len(t):
            crack[at:at + n] += rng.uniform(-1, 1, n) * np.exp(-np.arange(n) / (0.003 * RATE))
    crack = highpass(crack, 700) * 0.9
    return thump + crack


def laser_charge():
    """The beam gathering: a rising, beating whine that bursts at the end."""
    t = t_of(1.2)
    rise = sweep(t, 180, 1500, 1.6)
    beat = sweep(t, 186, 1530, 1.6)
    mod = 0.6 + 0.4 * np.sin(2 * np.pi * (8 + 30 * t) * t)
    body = (rise + beat) * 0.5 * mod * np.clip(t / 0.9, 0, 1) ** 1.5
    body *= np.where(t < 0.95, 1.0, np.exp(-(t - 0.95) / 0.08))
    zap = sweep(t, 2400, 300, 0.5) * env(np.maximum(t - 0.9, 0), 0.005, 0.1) * (t > 0.9)
    return body + 0.8 * zap


def ground_blast():
    """A blast from the ground: a deep boom under a roar of debris."""
    t = t_of(1.3)
    boom = sweep(t, 90, 30, 0.5) * env(t, 0.004, 0.25) * 1.3
    roar = lowpass(noise(len(t), 7), 300 + 3000 * np.exp(-t / 0.15)) * env(t, 0.003, 0.35) * 2.5
    return boom + roar


def heavy_blow():
    """A stone fist landing: a low punch with a rush of air."""
    t = t_of(0.6)
    punch = sweep(t, 120, 45, 0.3) * env(t, 0.002, 0.09) * 1.4
    rush = lowpass(noise(len(t), 8), 2500 * np.exp(-t / 0.1) + 200) * env(t, 0.001, 0.06) * 2.0
    return punch + rush


def needle_clash():
    """The needles ringing out: a bright metallic clang with inharmonic partials."""
    t = t_of(1.0)
    parts = ((523, 1.0, 0.35), (1187, 0.6, 0.25), (1811, 0.45, 0.18), (2712, 0.3, 0.12),
             (3931, 0.25, 0.08))
    clang = sum(a * np.sin(2 * np.pi * f * t) * env(t, 0.001, d) for f, a, d in parts)
    hit = highpass(noise(len(t), 9), 3000) * env(t, 0.0005, 0.01)
    return clang + hit


def clap():
    """Two stone hands meeting: a sharp crack and the thump of the wave."""
    t = t_of(0.8)
    crack = highpass(noise(len(t), 10), 1200) * env(t, 0.0005, 0.012) * 2
    wave = sweep(t, 70, 35, 0.5) * env(t, 0.01, 0.2)
    air = lowpass(noise(len(t), 11), 600) * env(t, 0.02, 0.2) * 1.5
    return crack + wave + air


EFFECTS = {
    "sen_ge_gun_syouon01.mp3": bow_shot,
    "sen_ka_ya01.mp3": arrow_hit,
    "sen_ka_hamono_syupin01.mp3": blade_slash,
    "ta_ta_warekie02.mp3": break_body,
    "sen_mi_lasergun01.mp3": laser_charge,
    "sen_mi_lasergun04.mp3": ground_blast,
    "sen_ge_sgun01.mp3": heavy_blow,
    "sen_ka_daiken_utiai01.mp3": needle_clash,
    "sen_ge_hasai02.mp3": clap,
}


def render(name):
    x = EFFECTS[name]()
    fade = min(len(x), int(0.01 * RATE))
    x[-fade:] *= np.linspace(1, 0, fade)
    return normalise(x, PEAK)
