// The runner's --wav: everything the mixer played, 735 sample frames of
// 44100 Hz 16-bit stereo per presented frame, the music from frame 1.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/decode.h"
#include "tests/test_support.h"

namespace {

uint32_t le32(const std::vector<char>& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(SimWav, HoldsTheMusicFromTheFirstFrame) {
  const std::string dir = makeTempDir();
  const SimRun run = runSim(R"({"spawnSchedule": false})", "", 12, "--wav " + dir + "/out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::ifstream file(dir + "/out.wav", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
  std::filesystem::remove_all(dir);

  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(bytes, 24), 44100u);
  EXPECT_EQ(le32(bytes, 40), 12u * 735 * 4);
  ASSERT_EQ(bytes.size(), 44u + 12 * 735 * 4);

  // With nothing else playing, the file is the music, sample for sample.
  const auto music = kit::detail::decodeSoundFile(std::string(TORVAK_DATA_DIR) + "/src/hisou.ogg");
  ASSERT_TRUE(music.has_value());
  const std::vector<int16_t> expected = kit::detail::convertToStereo(*music, 44100);
  ASSERT_GE(expected.size(), 12u * 735 * 2);
  std::vector<int16_t> played(12 * 735 * 2);
  std::memcpy(played.data(), bytes.data() + 44, played.size() * 2);
  EXPECT_TRUE(std::equal(played.begin(), played.end(), expected.begin()));
  EXPECT_TRUE(std::any_of(played.begin(), played.begin() + 735 * 2, [](int16_t s) { return s; }));
}

}  // namespace
