// The page decodes its music a slice at a time: whatever the slices, the
// samples are those of decoding and converting the file in one go.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/decode.h"

namespace {

std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> inOneGo(const std::vector<unsigned char>& bytes, int rate) {
  const auto pcm = kit::detail::decodeSoundBytes(bytes);
  if (!pcm) return {};
  return kit::detail::convertToStereo(*pcm, rate);
}

// The slices run out of time at once, so each decodes as little as it can.
std::vector<int16_t> inSlices(const std::vector<unsigned char>& bytes, int rate, int& slices) {
  auto sound = kit::detail::startSlicedSound(bytes, rate);
  slices = 1;
  while (!kit::detail::decodeSlice(*sound, 0.0)) ++slices;
  EXPECT_TRUE(kit::detail::decodeSlice(*sound, 0.0)) << "a finished sound stays finished";
  return kit::detail::takeSlicedSamples(*sound);
}

TEST(SlicedSound, SameSamplesAsInOneGo) {
  const std::string fixtures = std::string(TORVAK_TEST_DIR) + "/fixtures/";
  struct Case {
    std::string path;
    int rate;
  };
  // The music at the desktop's rate (kept as it is) and at a phone's and an
  // odd one (converted piece by piece); short files of either kind.
  const Case cases[] = {
      {std::string(TORVAK_DATA_DIR) + "/src/hisou.ogg", 44100},
      {std::string(TORVAK_DATA_DIR) + "/src/hisou.ogg", 48000},
      {std::string(TORVAK_DATA_DIR) + "/src/hisou.ogg", 22050},
      {fixtures + "sine_22050_mono.ogg", 44100},
      {fixtures + "sine_44100_stereo.ogg", 48000},
      {fixtures + "sine_22050_mono.mp3", 48000},
      {std::string(TORVAK_DATA_DIR) + "/src/sen_ka_ya01.mp3", 44100},
  };
  for (const Case& c : cases) {
    const auto bytes = fileBytes(c.path);
    ASSERT_FALSE(bytes.empty()) << c.path;
    const auto whole = inOneGo(bytes, c.rate);
    ASSERT_FALSE(whole.empty()) << c.path;
    int slices = 0;
    const auto sliced = inSlices(bytes, c.rate, slices);
    EXPECT_TRUE(sliced == whole) << c.path << " at " << c.rate << ": " << sliced.size()
                                 << " samples against " << whole.size();
    if (c.path.ends_with("hisou.ogg")) {
      EXPECT_GT(slices, 100) << "the music in many slices";
    }
    if (c.path.ends_with("sen_ka_ya01.mp3")) {
      EXPECT_GT(slices, 1) << "a short sound in slices too";
    }
  }
}

TEST(SlicedSound, BrokenOrForeignFilesGiveNothing) {
  auto garbled = fileBytes(std::string(TORVAK_DATA_DIR) + "/src/hisou.ogg");
  ASSERT_GT(garbled.size(), 400000u);
  for (size_t i = garbled.size() * 3 / 4; i < garbled.size() * 3 / 4 + 2000; ++i) {
    garbled[i] ^= 0x5A;
  }
  auto truncated = fileBytes(std::string(TORVAK_DATA_DIR) + "/src/hisou.ogg");
  truncated.resize(truncated.size() / 2);
  const std::vector<std::vector<unsigned char>> files = {
      garbled,
      truncated,
      {},
      {'O', 'g', 'g', 'S'},
      fileBytes(std::string(TORVAK_DATA_DIR) + "/src/bg.png")};
  for (size_t i = 0; i < files.size(); ++i) {
    int slices = 0;
    EXPECT_TRUE(inSlices(files[i], 48000, slices).empty()) << "file " << i;
  }
}

}  // namespace
