// The mixer on hand-made samples: buffer rotation, gapless loops, one-shot
// ends and saturation.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mixer.h"

using kit::detail::MixerSound;
using kit::detail::MixerSounds;
using kit::detail::mixSounds;
using kit::detail::MixVolumes;
using kit::detail::Samples;
using kit::detail::startNextBuffer;
using kit::detail::Voice;

namespace {

// A stereo ramp: frame i is (i + 1, -(i + 1)), so every position is told apart.
Samples ramp(int frames) {
  // Values must fit int16_t, so frames may be at most 32767.
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    samples.push_back(int16_t(i + 1));
    samples.push_back(int16_t(-(i + 1)));
  }
  return std::make_shared<const std::vector<int16_t>>(std::move(samples));
}

Samples constant(int frames, int16_t value) {
  return std::make_shared<const std::vector<int16_t>>(size_t(frames) * 2, value);
}

MixerSound sound(Samples data, int buffers = 3) {
  return MixerSound{std::move(data), std::vector<Voice>(size_t(buffers)), 0};
}

std::vector<int16_t> mix(MixerSounds& sounds, int frames, MixVolumes volumes = {}) {
  // Filled with a value no test expects, so a sample the mixer leaves unwritten shows up, even
  // where silence is due.
  std::vector<int16_t> out(size_t(frames) * 2, 12345);
  mixSounds(sounds, out.data(), frames, volumes);
  return out;
}

}  // namespace

TEST(SoundMixer, FourthQuickStartRestartsTheFirstBuffer) {
  MixerSounds sounds{{7, sound(ramp(1000))}};
  // Starts fall at mixed frames 0, 10, 20 and 30, and mixing ends at 40. The fourth start takes
  // buffer 0 back to its beginning, so it stands at frame 10, not 40.
  for (int start = 0; start < 4; ++start) {
    startNextBuffer(sounds.at(7), false);
    mix(sounds, 10);
  }
  // Buffers 1 and 2 began 30 and 20 frames ago; buffer 0 again 10 frames ago.
  const std::vector<int16_t> out = mix(sounds, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out[size_t(i) * 2], (31 + i) + (21 + i) + (11 + i)) << i;
    EXPECT_EQ(out[size_t(i) * 2 + 1], -((31 + i) + (21 + i) + (11 + i))) << i;
  }
}

TEST(SoundMixer, LoopWrapsWithoutAGapAcrossBlocks) {
  MixerSounds sounds{{1, sound(ramp(300))}};
  startNextBuffer(sounds.at(1), true);
  // Blocks of odd sizes put the wrap in the middle of a block and on its edge.
  std::vector<int16_t> played;
  // 299 stops one frame short of the end and 1 lands exactly on it. 450 wraps inside the block and
  // stops at 150, 256 wraps to 106, and 735 wraps twice, ending at 241.
  for (int frames : {299, 1, 450, 256, 735}) {
    const std::vector<int16_t> out = mix(sounds, frames);
    played.insert(played.end(), out.begin(), out.end());
  }
  ASSERT_EQ(played.size(), size_t(299 + 1 + 450 + 256 + 735) * 2);
  for (size_t frame = 0; frame < played.size() / 2; ++frame) {
    ASSERT_EQ(played[frame * 2], int16_t(frame % 300 + 1)) << frame;
  }
}

TEST(SoundMixer, OneShotEndsInSilenceAndFreesItsBuffer) {
  MixerSounds sounds{{1, sound(ramp(100))}};
  startNextBuffer(sounds.at(1), false);
  const std::vector<int16_t> out = mix(sounds, 150);
  // Frame 99 holds the last value of the ramp, 100; the remaining 50 frames of the block must be
  // zero.
  EXPECT_EQ(out[99 * 2], 100);
  EXPECT_EQ(out[100 * 2], 0);
  EXPECT_EQ(out[149 * 2 + 1], 0);
  // A buffer without data is a free one, so the finished voice must have let go of its samples.
  for (const Voice& voice : sounds.at(1).buffers) EXPECT_FALSE(voice.data);
}

TEST(SoundMixer, LoudSoundsClampInsteadOfWrapping) {
  // 60000 and -60000 go past the range and stop at its ends; the other sums, -1 and 32767, fit and
  // must come out exact.
  const struct {
    int16_t a, b, expected;
  } cases[] = {
      {30000, 30000, 32767},
      {-30000, -30000, -32768},
      {32767, -32768, -1},
      {20000, 12767, 32767},
  };
  for (const auto& c : cases) {
    MixerSounds sounds{{1, sound(constant(64, c.a))}, {2, sound(constant(64, c.b))}};
    startNextBuffer(sounds.at(1), false);
    startNextBuffer(sounds.at(2), false);
    const std::vector<int16_t> out = mix(sounds, 64);
    EXPECT_EQ(out[0], c.expected) << c.a << " + " << c.b;
    EXPECT_EQ(out[127], c.expected) << c.a << " + " << c.b;
  }
}

TEST(SoundMixer, ThreeBuffersOfOneSoundAddUpAndClamp) {
  MixerSounds sounds{{1, sound(constant(600, 15000))}};
  // Each start takes another buffer instead of restarting the one before, so the three add to
  // 45000 and clamp.
  for (int i = 0; i < 3; ++i) startNextBuffer(sounds.at(1), true);
  const std::vector<int16_t> out = mix(sounds, 600);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1199], 32767);
}

TEST(SoundMixer, NothingPlayingIsSilence) {
  MixerSounds sounds{{1, sound(ramp(10))}};
  // An idle sound and an empty map must both overwrite the block with zeros.
  EXPECT_EQ(mix(sounds, 300), std::vector<int16_t>(600, 0));
  MixerSounds none;
  EXPECT_EQ(mix(none, 3), std::vector<int16_t>(6, 0));
}

// A looping ramp (the music) under a one-shot ramp (a sound), mixed at each
// pair of volumes; out of range clamps.
TEST(SoundMixer, VolumesScaleMusicAndSoundApart) {
  // The percentages are the volumes after clamping to 0..100: -7 counts as 0, 180 as 100.
  const struct {
    MixVolumes volumes;
    int musicPercent, soundPercent;
  } cases[] = {
      {{100, 100}, 100, 100}, {{0, 0}, 0, 0},      {{0, 100}, 0, 100},  {{100, 0}, 100, 0},
      {{50, 25}, 50, 25},     {{-7, 180}, 0, 100}, {{250, -1}, 100, 0},
  };
  for (const auto& c : cases) {
    MixerSounds sounds{{1, sound(ramp(40))}, {2, sound(ramp(300))}};
    startNextBuffer(sounds.at(1), true);
    startNextBuffer(sounds.at(2), false);
    const std::vector<int16_t> out = mix(sounds, 500, c.volumes);
    for (int frame = 0; frame < 500; ++frame) {
      const int m = frame % 40 + 1, s = frame < 300 ? frame + 1 : 0;
      // Music and sound are scaled and truncated apart before they are added. At 50/25 in frame 2
      // both ramps give 3: 150 / 100 + 75 / 100 = 1 + 0 = 1, where one shared division would give
      // 2.
      const int expected = m * c.musicPercent / 100 + s * c.soundPercent / 100;
      ASSERT_EQ(out[size_t(frame) * 2], expected)
          << c.volumes.music << "/" << c.volumes.sound << " at " << frame;
      ASSERT_EQ(out[size_t(frame) * 2 + 1], -expected) << c.volumes.music << "/" << c.volumes.sound;
    }
  }
}

// Full volume is the sum as it was: loud samples still clamp the same way.
TEST(SoundMixer, FullVolumeLeavesLoudMixesBitIdentical) {
  MixerSounds plain{{1, sound(constant(600, 15000))}, {2, sound(ramp(600))}};
  MixerSounds full = plain;
  for (MixerSounds* sounds : {&plain, &full}) {
    for (int i = 0; i < 3; ++i) startNextBuffer(sounds->at(1), true);
    startNextBuffer(sounds->at(2), false);
  }
  std::vector<int16_t> expected(1200);
  // No volumes are passed, so the reference is the default mix. Three loops make 45000 and the
  // ramp shifts that by at most 600, so every sample is clamped.
  mixSounds(plain, expected.data(), 600);
  EXPECT_EQ(mix(full, 600, {100, 100}), expected);
}
