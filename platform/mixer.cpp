/*
 * Turns started sounds into output samples, chunk by chunk. startNextBuffer arms a voice, and
 * mixSounds has addVoice add each armed voice to a shared sum before clamping it. A voice's
 * position carries over between chunks and calls.
 */
#include "platform/mixer.h"

#include <algorithm>

namespace kit::detail {
namespace {

// Frames summed at a time, in 32 bits so that loud sounds clamp, not wrap.
constexpr int kChunkFrames = 256;

void addVoice(Voice& voice, int32_t* sums, int frames, int percent) {
  const std::vector<int16_t>& data = *voice.data;
  const size_t total = data.size() / 2;
  int done = 0;
  while (done < frames) {
    if (voice.frame >= total) {
      if (!voice.looping) break;
      voice.frame = 0;
    }
    // Stops at the chunk's or the sound's end: a looping 100-frame sound fills 256 frames as 100,
    // 100 and 56.
    const size_t n = std::min(size_t(frames - done), total - voice.frame);
    const int16_t* from = data.data() + voice.frame * 2;
    int32_t* to = sums + done * 2;
    if (percent >= 100) {
      for (size_t i = 0; i < n * 2; ++i) to[i] += from[i];
    } else {
      // Division drops the fraction towards zero: -3 at 50 percent adds -1.
      for (size_t i = 0; i < n * 2; ++i) to[i] += from[i] * percent / 100;
    }
    voice.frame += n;
    done += int(n);
  }
  // Dropping the samples marks the voice silent, so mixSounds skips it.
  if (voice.frame >= total && !voice.looping) voice.data.reset();
}

}  // namespace

void startNextBuffer(MixerSound& sound, bool looping) {
  // Needs one whole stereo frame: an empty looping voice would keep addVoice's loop from ever
  // advancing.
  if (sound.buffers.empty() || !sound.data || sound.data->size() < 2) return;
  Voice& voice = sound.buffers[sound.nextBuffer];
  voice = Voice{sound.data, 0, looping};
  sound.nextBuffer = (sound.nextBuffer + 1) % sound.buffers.size();
}

void mixSounds(MixerSounds& sounds, int16_t* out, int frames, MixVolumes volumes) {
  const int music = std::clamp(volumes.music, 0, 100);
  const int sound = std::clamp(volumes.sound, 0, 100);
  int32_t sums[kChunkFrames * 2];
  for (int start = 0; start < frames; start += kChunkFrames) {
    const int n = std::min(kChunkFrames, frames - start);
    std::fill(sums, sums + n * 2, 0);
    for (auto& entry : sounds) {
      for (Voice& voice : entry.second.buffers) {
        if (voice.data) addVoice(voice, sums, n, voice.looping ? music : sound);
      }
    }
    for (int i = 0; i < n * 2; ++i) {
      // Two voices at 30000 sum to 60000 and come out as 32767.
      out[start * 2 + i] = int16_t(std::clamp(sums[i], int32_t(INT16_MIN), int32_t(INT16_MAX)));
    }
  }
}

}  // namespace kit::detail
