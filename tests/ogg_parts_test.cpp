// A long Ogg Vorbis stream decoded in parts on several threads gives the
// very samples of decoding it in one go.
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

TEST(OggParts, EveryNumberOfPartsGivesTheSamplesOfOneGo) {
  const std::vector<std::string> files = {
      std::string(TORVAK_DATA_DIR) + "/src/hisou.ogg",
      std::string(TORVAK_TEST_DIR) + "/fixtures/sine_44100_stereo.ogg"};
  for (const std::string& path : files) {
    const auto bytes = fileBytes(path);
    ASSERT_FALSE(bytes.empty()) << path;
    const auto whole = kit::detail::decodeOggInParts(bytes, 1);
    ASSERT_TRUE(whole) << path;
    for (int parts : {2, 3, 7}) {
      const auto split = kit::detail::decodeOggInParts(bytes, parts);
      ASSERT_TRUE(split) << path << " in " << parts;
      EXPECT_EQ(split->rate, whole->rate);
      EXPECT_EQ(split->channels, whole->channels);
      EXPECT_TRUE(split->samples == whole->samples) << path << " in " << parts;
    }
  }
}

TEST(OggParts, ABrokenStreamFailsInPartsAsInOneGo) {
  auto bytes = fileBytes(std::string(TORVAK_DATA_DIR) + "/src/hisou.ogg");
  ASSERT_GT(bytes.size(), 400000u);
  // Garble a stretch in the second half; the pages' frames stay whole.
  for (size_t i = bytes.size() * 3 / 4; i < bytes.size() * 3 / 4 + 2000; ++i) bytes[i] ^= 0x5A;
  // The pages' checksums no longer match: a hole, which fails either way.
  EXPECT_FALSE(kit::detail::decodeOggInParts(bytes, 1));
  EXPECT_FALSE(kit::detail::decodeOggInParts(bytes, 2));
}

}  // namespace
