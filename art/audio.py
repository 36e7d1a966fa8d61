"""Writing synthesised sound: 16-bit WAV, then MP3 through lame or Ogg
Vorbis through oggenc."""

import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100


def normalise(x, peak):
    m = np.max(np.abs(x))
    return x if m == 0 else x * (peak / m)


def write_wav(path, x):
    """x: mono (n,) or stereo (n, 2) floats in -1..1."""
    x = np.asarray(x)
    ch = 1 if x.ndim == 1 else x.shape[1]
    data = np.clip(np.round(x * 32767), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(ch)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        return np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(float) / 32768


def encode_mp3(path, x, ceiling=0.92):
    """Encodes, decodes the result again and, if the encoder's ripples pushed
    a peak above the ceiling, encodes a quieter copy, so nothing clips."""
    with tempfile.TemporaryDirectory() as tmp:
        wav, back = os.path.join(tmp, "in.wav"), os.path.join(tmp, "back.wav")
        for _ in range(4):
            write_wav(wav, x)
            subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "96", wav, path],
                           check=True)
            subprocess.run(["lame", "--quiet", "--decode", path, back], check=True)
            peak = np.max(np.abs(read_wav(back)))
            if peak <= ceiling:
                return
            x = x * (ceiling * 0.97 / peak)
        raise RuntimeError(f"{path}: peak {peak:.3f} stays above {ceiling}")


def encode_ogg(path, x, quality=3):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, x)
        subprocess.run(["oggenc", "--quiet", "-s", "1", "-q", str(quality), "-o", path, wav],
                       check=True)
