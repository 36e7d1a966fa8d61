// The sound cache: one load per path while referenced, a free when the last
// reference goes, and failed loads cached like any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "assets/sound_cache.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "tests/test_support.h"

namespace {
const std::string kFixtures = std::string(TORVAK_TEST_DIR) + "/fixtures/";
}  // namespace

TEST(SoundCache, AcquisitionsOfOnePathShareOneLoad) {
  HeadlessKit kit;
  const std::string path = kFixtures + "sine_22050_mono.mp3";
  const SoundRef first = acquireSound(path);
  const SoundRef second = acquireSound(path);
  const SoundRef copy = first;
  EXPECT_NE(first.get().handle, -1);
  EXPECT_EQ(&first.get(), &second.get());
  EXPECT_EQ(&first.get(), &copy.get());
  EXPECT_EQ(second.get().handle, first.get().handle);
  const SoundRef other = acquireSound(kFixtures + "sine_22050_mono.ogg");
  EXPECT_NE(other.get().handle, first.get().handle);
  // The key is the path byte for byte: another spelling is another sound.
  const SoundRef respelt =
      acquireSound(std::string(TORVAK_TEST_DIR) + "/./fixtures/sine_22050_mono.mp3");
  EXPECT_NE(respelt.get().handle, first.get().handle);
}

TEST(SoundCache, TheLastReleaseFreesAndTheNextAcquisitionReloads) {
  HeadlessKit kit;
  const std::string path = kFixtures + "sine_22050_mono.ogg";
  int oldHandle = -1;
  {
    const SoundRef held = acquireSound(path);
    oldHandle = held.get().handle;
    { const SoundRef copy = held; }
    EXPECT_EQ(StartSound(oldHandle, 1, 1), 0);  // a dropped copy frees nothing
  }
  kit::TakeStartedSounds();
  EXPECT_EQ(StartSound(oldHandle, 1, 1), -1);
  EXPECT_TRUE(kit::TakeStartedSounds().empty());
  const SoundRef again = acquireSound(path);
  EXPECT_NE(again.get().handle, -1);
  EXPECT_NE(again.get().handle, oldHandle);
}

TEST(SoundCache, AFailedLoadStaysCachedWhileReferenced) {
  HeadlessKit kit;
  const std::string dir = makeTempDir();
  const std::string path = dir + "/late.mp3";
  {
    const SoundRef failed = acquireSound(path);
    EXPECT_EQ(failed.get().handle, -1);
    // The file appears, but the path is not tried again while referenced.
    std::filesystem::copy_file(kFixtures + "sine_22050_mono.mp3", path);
    EXPECT_EQ(acquireSound(path).get().handle, -1);
    EXPECT_EQ(StartSound(failed.get().handle, 1, 1), -1);
  }
  EXPECT_NE(acquireSound(path).get().handle, -1);
  std::filesystem::remove_all(dir);
}

// As at program exit: the kit ends first, the reference goes afterwards.
TEST(SoundCache, ReleasingAfterTheKitEndedIsHarmless) {
  const std::string path = kFixtures + "sine_44100_stereo.ogg";
  std::optional<SoundRef> music;
  {
    HeadlessKit kit;
    music = acquireSound(path);
    EXPECT_EQ(StartSound(music->get().handle, 3, 1), 0);
  }
  music.reset();
  HeadlessKit again;
  EXPECT_EQ(StartSound(acquireSound(path).get().handle, 3, 1), 0);
}
