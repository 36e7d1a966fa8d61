// The kit's sound operations on the headless kit: handles, the list of
// started sounds, what the mixer hands to the sink at each presented frame,
// and the end of the kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/decode.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "tests/test_support.h"

namespace {

const std::string kFixtures = std::string(TORVAK_TEST_DIR) + "/fixtures/";
// 44100 Hz stereo, the headless device's own format: played sample for sample.
const std::string kMusic = kFixtures + "sine_44100_stereo.ogg";
const std::string kEffect = kFixtures + "sine_22050_mono.mp3";

// Collects everything the mixer plays while it lives.
struct Recorder {
  Recorder() {
    kit::SetAudioSink([this](const int16_t* samples, int frames) {
      blocks.push_back(frames);
      played.insert(played.end(), samples, samples + frames * 2);
    });
  }
  ~Recorder() { kit::SetAudioSink(nullptr); }
  std::vector<int> blocks;
  std::vector<int16_t> played;
};

std::vector<int16_t> decoded(const std::string& path) {
  return kit::detail::decodeSoundFile(path).value().samples;
}

}  // namespace

TEST(SoundKit, LoadGivesUsableHandlesOrMinusOne) {
  HeadlessKit kit;
  const int music = LoadSoundFile(kMusic.c_str(), 3, -1);
  const int effect = LoadSoundFile(kEffect.c_str(), 3, -1);
  for (int handle : {music, effect}) {
    EXPECT_NE(handle, -1);
    EXPECT_NE(handle, 0);
  }
  EXPECT_NE(music, effect);
  const std::string dir = makeTempDir();
  for (const std::string& bad : {dir + "/missing.mp3", dir, kFixtures + "make_sound_fixtures.sh"}) {
    EXPECT_EQ(LoadSoundFile(bad.c_str(), 3, -1), -1) << bad;
  }
  EXPECT_EQ(LoadSoundFile(nullptr, 3, -1), -1);
  std::filesystem::remove_all(dir);
}

TEST(SoundKit, StartedSoundsAreListedInCallOrder) {
  HeadlessKit kit;
  kit::TakeStartedSounds();
  const int music = LoadSoundFile(kMusic.c_str(), 3, -1);
  const int effect = LoadSoundFile(kEffect.c_str(), 3, -1);
  const int freed = LoadSoundFile(kEffect.c_str(), 3, -1);
  EXPECT_EQ(FreeSound(freed, 0), 0);
  EXPECT_EQ(StartSound(music, 3, 1), 0);
  EXPECT_EQ(StartSound(-1, 1, 1), -1);
  EXPECT_EQ(StartSound(freed, 1, 1), -1);
  EXPECT_EQ(StartSound(effect + 1000, 1, 1), -1);
  EXPECT_EQ(StartSound(effect, 1, 1), 0);
  EXPECT_EQ(StartSound(effect, 1, 1), 0);
  EXPECT_EQ(kit::TakeStartedSounds(), (std::vector<std::string>{kMusic, kEffect, kEffect}));
  EXPECT_TRUE(kit::TakeStartedSounds().empty());
}

// Every presented frame hands over 735 sample frames; a looping sound runs on
// over its end without a gap, a sound started before a frame is in that frame.
TEST(SoundKit, EachFramePlaysItsShareOfTheLoopingMusic) {
  Recorder recorder;
  HeadlessKit kit;
  const int music = LoadSoundFile(kMusic.c_str(), 3, -1);
  StartSound(music, 3, 1);
  constexpr int kFrames = 150;  // 2.5 loops of the one-second music
  for (int i = 0; i < kFrames; ++i) PresentFrame();
  EXPECT_EQ(recorder.blocks, std::vector<int>(kFrames, 735));
  const std::vector<int16_t> one = decoded(kMusic);
  ASSERT_EQ(recorder.played.size(), size_t(kFrames) * 735 * 2);
  for (size_t i = 0; i < recorder.played.size(); ++i) {
    ASSERT_EQ(recorder.played[i], one[i % one.size()]) << "sample " << i;
  }
}

TEST(SoundKit, AnEffectStartsInTheFrameThatAsksForIt) {
  Recorder recorder;
  HeadlessKit kit;
  const int effect = LoadSoundFile(kMusic.c_str(), 3, -1);
  PresentFrame();
  StartSound(effect, 1, 1);
  PresentFrame();
  const std::vector<int16_t> one = decoded(kMusic);
  const std::vector<int16_t> silence(735 * 2, 0);
  EXPECT_TRUE(std::equal(silence.begin(), silence.end(), recorder.played.begin()));
  EXPECT_TRUE(std::equal(one.begin(), one.begin() + 735 * 2, recorder.played.begin() + 735 * 2));
}

TEST(SoundKit, FreeingAPlayingSoundSilencesIt) {
  Recorder recorder;
  HeadlessKit kit;
  const int effect = LoadSoundFile(kMusic.c_str(), 3, -1);
  StartSound(effect, 3, 1);
  PresentFrame();
  EXPECT_EQ(FreeSound(effect, 0), 0);
  EXPECT_EQ(FreeSound(effect, 0), -1);
  PresentFrame();
  const std::vector<int16_t> silence(735 * 2, 0);
  EXPECT_TRUE(std::equal(silence.begin(), silence.end(), recorder.played.begin() + 735 * 2));
}

TEST(SoundKit, AfterTheKitEndsSoundsDoNothing) {
  int handle = -1;
  {
    HeadlessKit kit;
    handle = LoadSoundFile(kEffect.c_str(), 3, -1);
    ASSERT_NE(handle, -1);
  }
  kit::TakeStartedSounds();
  EXPECT_EQ(StartSound(handle, 1, 1), -1);
  EXPECT_EQ(FreeSound(handle, 0), -1);
  EXPECT_EQ(LoadSoundFile(kEffect.c_str(), 3, -1), -1);
  EXPECT_TRUE(kit::TakeStartedSounds().empty());
  // A new kit does not take the old handle for one of its own sounds.
  HeadlessKit again;
  EXPECT_EQ(StartSound(handle, 1, 1), -1);
  EXPECT_NE(LoadSoundFile(kEffect.c_str(), 3, -1), handle);
}
