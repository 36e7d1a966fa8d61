// The asset folder: every picture and sound of the manifest is there, with
// the size the game cuts it by, nothing else is, and every sound looks
// playable.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "assets/manifest.h"
#include "platform/decode.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(std::string(TORVAK_DATA_DIR) + "/" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t bigEndian32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

uint32_t littleEndian32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// A test's name from a path: "src/u_run.png" gives "u_run".
std::string stem(const char* path) { return std::filesystem::path(path).stem().string(); }

class ImageFile : public testing::TestWithParam<PictureFile> {};

TEST_P(ImageFile, IsAnRgbPngOfTheStripSize) {
  const PictureFile& c = GetParam();
  std::vector<uint8_t> png = readFile(c.path);
  ASSERT_GE(png.size(), 33u) << c.path << " is missing or cut short";
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  ASSERT_TRUE(std::equal(signature, signature + 8, png.begin())) << c.path;
  ASSERT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR") << c.path;
  EXPECT_EQ(bigEndian32(png, 16), uint32_t(c.frameWidth * c.frames)) << c.path;
  EXPECT_EQ(bigEndian32(png, 20), uint32_t(c.frameHeight)) << c.path;
  EXPECT_EQ(png[24], 8) << c.path << ": 8 bits a channel";
  EXPECT_EQ(png[25], 2) << c.path << ": RGB, transparency by the magenta colour key";
}

INSTANTIATE_TEST_SUITE_P(Assets, ImageFile, testing::ValuesIn(kPictureFiles),
                         [](const testing::TestParamInfo<PictureFile>& info) {
                           return stem(info.param.path);
                         });

// Walks the MPEG-1 Layer III frames of an MP3 file; counts the audio it holds.
struct Mp3Scan {
  int frames = 0;
  int sampleRate = 0;
  bool clean = true;  // every byte after the tags belongs to a frame
};

Mp3Scan scanMp3(const std::vector<uint8_t>& b) {
  static const int kBitrates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                    112, 128, 160, 192, 224, 256, 320, 0};
  static const int kRates[4] = {44100, 48000, 32000, 0};
  Mp3Scan scan;
  size_t at = 0;
  if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
    at = 10 + (size_t(b[6] & 0x7f) << 21 | size_t(b[7] & 0x7f) << 14 | size_t(b[8] & 0x7f) << 7 |
               size_t(b[9] & 0x7f));
  }
  size_t end = b.size();
  if (end >= 128 && b[end - 128] == 'T' && b[end - 127] == 'A' && b[end - 126] == 'G') end -= 128;
  while (at + 4 <= end) {
    bool sync = b[at] == 0xff && (b[at + 1] & 0xfe) == 0xfa;  // MPEG-1, Layer III
    int bitrate = kBitrates[b[at + 2] >> 4];
    int rate = kRates[(b[at + 2] >> 2) & 3];
    if (!sync || bitrate == 0 || rate == 0 || (scan.sampleRate && rate != scan.sampleRate)) {
      scan.clean = false;
      break;
    }
    scan.sampleRate = rate;
    at += size_t(144 * bitrate * 1000 / rate + ((b[at + 2] >> 1) & 1));
    ++scan.frames;
  }
  if (at > end) scan.clean = false;
  return scan;
}

// Every sound but the music.
const std::vector<const char*> kEffectSounds = [] {
  std::vector<const char*> effects;
  for (const SoundFile& sound : kSoundFiles) {
    if (&sound != &kBattleMusic) effects.push_back(sound.path);
  }
  return effects;
}();

class EffectFile : public testing::TestWithParam<const char*> {};

TEST_P(EffectFile, IsAShortMp3At44100Hz) {
  std::vector<uint8_t> mp3 = readFile(GetParam());
  ASSERT_FALSE(mp3.empty()) << GetParam() << " is missing";
  Mp3Scan scan = scanMp3(mp3);
  EXPECT_TRUE(scan.clean) << GetParam() << ": stray bytes between frames";
  EXPECT_EQ(scan.sampleRate, 44100) << GetParam();
  double seconds = scan.frames * 1152.0 / 44100.0;
  EXPECT_GT(seconds, 0.1) << GetParam();
  EXPECT_LT(seconds, 1.6) << GetParam() << ": an effect stays short";
}

// The kit's own decoder plays it: mono or stereo at 44100 Hz, short.
TEST_P(EffectFile, DecodesToAShortSound) {
  const auto pcm = kit::detail::decodeSoundFile(std::string(TORVAK_DATA_DIR) + "/" + GetParam());
  ASSERT_TRUE(pcm.has_value()) << GetParam();
  EXPECT_EQ(pcm->rate, 44100);
  const double seconds = double(pcm->samples.size()) / pcm->channels / pcm->rate;
  EXPECT_GT(seconds, 0.1) << GetParam();
  EXPECT_LT(seconds, 1.6) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Assets, EffectFile, testing::ValuesIn(kEffectSounds),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return stem(info.param);
                         });

// The music: an Ogg Vorbis stream, stereo at 44100 Hz, at least a minute long.
TEST(MusicFile, IsAStereoVorbisLoopOfAtLeastAMinute) {
  std::vector<uint8_t> ogg = readFile(kBattleMusic.path);
  ASSERT_GE(ogg.size(), 58u) << kBattleMusic.path << " is missing or cut short";
  ASSERT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
  // The first page carries the identification header alone.
  size_t body = 27 + ogg[26];
  ASSERT_EQ(std::string(ogg.begin() + body, ogg.begin() + body + 7), "\x01vorbis");
  EXPECT_EQ(ogg[body + 11], 2) << "channels";
  EXPECT_EQ(littleEndian32(ogg, body + 12), 44100u) << "sample rate";
  // Walk the pages; the last one's granule position is the length in samples.
  size_t at = 0;
  uint64_t samples = 0;
  int pages = 0;
  while (at + 27 <= ogg.size()) {
    ASSERT_EQ(std::string(ogg.begin() + at, ogg.begin() + at + 4), "OggS") << "page " << pages;
    uint64_t granule = littleEndian32(ogg, at + 6) | uint64_t(littleEndian32(ogg, at + 10)) << 32;
    size_t size = 27 + ogg[at + 26];
    ASSERT_LE(at + size, ogg.size());
    for (int i = 0; i < ogg[at + 26]; ++i) size += ogg[at + 27 + i];
    if (granule != ~uint64_t(0)) samples = granule;
    at += size;
    ++pages;
  }
  EXPECT_EQ(at, ogg.size()) << "the stream ends on a whole page";
  double seconds = samples / 44100.0;
  EXPECT_GE(seconds, 60.0);
  EXPECT_LT(seconds, 180.0);
}

TEST(MusicFile, DecodesToTheWholeLoop) {
  const auto pcm =
      kit::detail::decodeSoundFile(std::string(TORVAK_DATA_DIR) + "/" + kBattleMusic.path);
  ASSERT_TRUE(pcm.has_value());
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_GE(double(pcm->samples.size()) / 2 / pcm->rate, 60.0);
}

// The manifest and the folder hold the same files, each once: an asset the
// manifest leaves out would be missed by the page and by art/generate.py.
TEST(AssetFolder, HoldsExactlyTheManifestsFiles) {
  std::multiset<std::string> listed;
  for (const PictureFile& picture : kPictureFiles) listed.insert(picture.path);
  for (const SoundFile& sound : kSoundFiles) listed.insert(sound.path);
  for (const std::string& path : listed) EXPECT_EQ(listed.count(path), 1u) << path;
  std::set<std::string> present;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TORVAK_DATA_DIR) + "/src")) {
    present.insert("src/" + entry.path().filename().string());
  }
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), present);
}

TEST(AssetFolder, StaysSmall) {
  uintmax_t total = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TORVAK_DATA_DIR) + "/src")) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  EXPECT_LT(total, 3u * 1024 * 1024);
}

}  // namespace
