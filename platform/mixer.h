// The mixer: every sound's playback buffers, summed with saturation into
// 16-bit stereo. Plain data and functions; the caller holds the device lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kit::detail {

// A sound's samples, interleaved 16-bit stereo at the device rate, shared
// read-only between the game and the audio thread.
using Samples = std::shared_ptr<const std::vector<int16_t>>;

// One playback buffer of a sound.
struct Voice {
  Samples data;      // null while silent
  size_t frame = 0;  // the next sample frame to play
  bool looping = false;
};

struct MixerSound {
  Samples data;
  std::vector<Voice> buffers;
  size_t nextBuffer = 0;
};

// Every loaded sound, by handle.
using MixerSounds = std::map<int, MixerSound>;

// Plays the sound from its start on its next buffer in turn, cutting off
// whatever that buffer was playing.
void startNextBuffer(MixerSound& sound, bool looping);

// Loudness in percent, 0..100: looping buffers (the music) take `music`,
// every other buffer `sound`. At 100 a sample is added as it is.
struct MixVolumes {
  int music = 100;
  int sound = 100;
};

// Writes the next `frames` stereo frames of every playing buffer, scaled by
// its volume, summed and clamped to 16 bits, and moves the buffers on. A
// looping buffer wraps to its start within the same block; a finished one
// falls silent.
void mixSounds(MixerSounds& sounds, int16_t* out, int frames, MixVolumes volumes = {});

}  // namespace kit::detail
