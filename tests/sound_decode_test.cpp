// Decoding the committed sine fixtures (one second of 440 Hz, half scale)
// and refusing broken files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/decode.h"
#include "tests/test_support.h"

using kit::detail::convertToStereo;
using kit::detail::decodeSoundBytes;
using kit::detail::decodeSoundFile;
using kit::detail::Pcm;

namespace {

const std::string kFixtures = std::string(TORVAK_TEST_DIR) + "/fixtures/";

struct Fixture {
  const char* file;
  int rate;
  int channels;
};
const Fixture kFixtureFiles[] = {
    {"sine_22050_mono.mp3", 22050, 1},
    {"sine_44100_stereo.mp3", 44100, 2},
    {"sine_22050_mono.ogg", 22050, 1},
    {"sine_44100_stereo.ogg", 44100, 2},
};

// A file that cannot be opened gives an empty vector, not an error. The stream-buffer iterators
// copy raw bytes without skipping whitespace.
std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // caller decodes it. Opening truncates, so a shorter case leaves no tail of a longer one.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The seed fixes the sequence, so a failing noise case fails with the same bytes on the next run.
std::vector<unsigned char> randomBytes(size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<unsigned char> bytes(n);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(generator());
  return bytes;
}

// Upward zero crossings of one channel: about 440 in a second of the sine.
int risingCrossings(const std::vector<int16_t>& samples, int channels, int channel) {
  int count = 0;
  // Starts at the second frame so that the sample one frame back exists: for channel 1 of 2 the
  // first pair compared is samples 1 and 3. Fewer than two frames count nothing.
  for (size_t i = size_t(channels + channel); i < samples.size(); i += size_t(channels)) {
    // Strict on one side only, so a run of -1, 0, 1 counts once, at the 0.
    if (samples[i - size_t(channels)] < 0 && samples[i] >= 0) ++count;
  }
  return count;
}

}  // namespace

TEST(SoundDecode, FixturesDecodeToOneSecondOfTheTone) {
  for (const Fixture& f : kFixtureFiles) {
    SCOPED_TRACE(f.file);
    const std::optional<Pcm> pcm = decodeSoundFile(kFixtures + f.file);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->rate, f.rate);
    EXPECT_EQ(pcm->channels, f.channels);
    const int frames = int(pcm->samples.size()) / f.channels;
    EXPECT_EQ(frames, f.rate);  // no encoder delay or padding left in
    // The slack of 3 covers the ends, where a crossing needs a sample before it, and small changes
    // from lossy coding.
    EXPECT_NEAR(risingCrossings(pcm->samples, f.channels, 0), 440, 3);
  }
}

// Whatever the file's rate and channels, the device gets stereo at its own
// rate: the same length in time and the same pitch.
TEST(SoundDecode, ConversionKeepsLengthAndPitch) {
  for (const Fixture& f : kFixtureFiles) {
    // A 22050 Hz file is exactly doubled at 44100, while 48000 needs a fractional ratio for both
    // fixture rates.
    for (int deviceRate : {44100, 48000}) {
      SCOPED_TRACE(std::string(f.file) + " at " + std::to_string(deviceRate));
      const std::optional<Pcm> pcm = decodeSoundFile(kFixtures + f.file);
      ASSERT_TRUE(pcm);
      const std::vector<int16_t> stereo = convertToStereo(*pcm, deviceRate);
      EXPECT_EQ(int(stereo.size() / 2), deviceRate);
      EXPECT_NEAR(risingCrossings(stereo, 2, 0), 440, 3);
      EXPECT_NEAR(risingCrossings(stereo, 2, 1), 440, 3);
      if (f.channels == 1) {
        // A mono source must fill left and right alike. ASSERT stops at the first difference
        // instead of reporting thousands.
        for (size_t i = 0; i < stereo.size(); i += 2) ASSERT_EQ(stereo[i], stereo[i + 1]) << i;
      }
    }
  }
}

TEST(SoundDecode, SameFormatPassesThroughUnchanged) {
  // Both 16-bit extremes are included, so a gain or an offset on the way would show.
  Pcm pcm{44100, 2, {1, -1, 32767, -32768, 5, 6}};
  EXPECT_EQ(convertToStereo(pcm, 44100), pcm.samples);
}

// The format is read from the content, never from the name.
TEST(SoundDecode, MisleadingNamesDecodeByContent) {
  const std::string dir = makeTempDir();
  std::filesystem::copy_file(kFixtures + "sine_44100_stereo.ogg", dir + "/music.mp3");
  std::filesystem::copy_file(kFixtures + "sine_22050_mono.mp3", dir + "/effect.ogg");
  std::filesystem::copy_file(kFixtures + "sine_22050_mono.mp3", dir + "/noextension");
  for (const char* name : {"music.mp3", "effect.ogg", "noextension"}) {
    EXPECT_TRUE(decodeSoundFile(dir + "/" + name)) << name;
  }
  std::filesystem::remove_all(dir);
}

TEST(SoundDecode, BrokenFilesAreRefused) {
  const auto mp3 = readBytes(kFixtures + "sine_44100_stereo.mp3");
  const auto ogg = readBytes(kFixtures + "sine_44100_stereo.ogg");
  const auto prefix = [](const std::vector<unsigned char>& b, size_t n) {
    return std::vector<unsigned char>(b.begin(), b.begin() + long(n));
  };
  // Takes its argument by value, so the fixture's bytes stay intact for later cases. With an odd
  // size the noise takes the larger part: of 5 bytes, 2 are kept and 3 replaced.
  const auto secondHalfRandom = [](std::vector<unsigned char> b) {
    const auto noise = randomBytes(b.size() - b.size() / 2, 3);
    std::copy(noise.begin(), noise.end(), b.begin() + long(b.size() / 2));
    return b;
  };
  const auto withMagic = [](std::vector<unsigned char> magic) {
    const auto noise = randomBytes(4000, 4);
    magic.insert(magic.end(), noise.begin(), noise.end());
    return magic;
  };
  auto oggFlipped = ogg;
  oggFlipped[ogg.size() / 2] ^= 0x55;  // the page checksum no longer matches
  // An Ogg file cut exactly before its last page has no end of stream.
  size_t lastPage = ogg.size() - 4;
  // Walks back from the last place where four bytes fit to the nearest page marker. A file that
  // begins with the marker ends the search at 0 at the latest.
  while (std::string(ogg.begin() + long(lastPage), ogg.begin() + long(lastPage) + 4) != "OggS") {
    --lastPage;
  }
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"empty", {}},
      {"random bytes", randomBytes(5000, 1)},
      {"Ogg magic then noise", withMagic({'O', 'g', 'g', 'S'})},
      {"ID3 magic then noise", withMagic({'I', 'D', '3', 4, 0, 0, 0, 0, 0, 10})},
      {"frame sync then noise", withMagic({0xFF, 0xFB, 0x90, 0x64})},
      {"mp3 cut in half", prefix(mp3, mp3.size() / 2)},
      {"mp3 missing its last byte", prefix(mp3, mp3.size() - 1)},
      {"mp3 header only", prefix(mp3, 4)},
      {"mp3 second half noise", secondHalfRandom(mp3)},
      {"ogg cut in half", prefix(ogg, ogg.size() / 2)},
      {"ogg missing its last byte", prefix(ogg, ogg.size() - 1)},
      {"ogg without its last page", prefix(ogg, lastPage)},
      {"ogg headers only", prefix(ogg, 200)},
      {"ogg second half noise", secondHalfRandom(ogg)},
      {"ogg with a flipped byte", oggFlipped},
      {"ogg with junk after it",
       [&] {
         auto b = ogg;
         b.insert(b.end(), 100, 'x');
         return b;
       }()},
  };
  const std::string dir = makeTempDir();
  for (const auto& c : cases) {
    // Each case goes through both entry points, from memory and from disk. The name stays
    // broken.mp3 for Ogg bytes too, since names do not decide the format.
    EXPECT_FALSE(decodeSoundBytes(c.bytes)) << c.name;
    writeBytes(dir + "/broken.mp3", c.bytes);
    EXPECT_FALSE(decodeSoundFile(dir + "/broken.mp3")) << c.name;
  }
  EXPECT_FALSE(decodeSoundFile(dir + "/missing.ogg"));
  EXPECT_FALSE(decodeSoundFile(dir));
  std::filesystem::remove_all(dir);
}

TEST(SoundDecode, Mp3TagsAroundTheFramesAreAccepted) {
  const auto mp3 = readBytes(kFixtures + "sine_22050_mono.mp3");
  // An ID3v2 tag of 20 bytes of padding before the frames, an ID3v1 tag after.
  std::vector<unsigned char> tagged(30 + mp3.size() + 128, 0);
  // The last four bytes give the size after the 10-byte header, 7 bits to a byte: here 20, so the
  // frames begin at 10 + 20 = 30.
  const unsigned char id3[] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
  std::copy(std::begin(id3), std::end(id3), tagged.begin());
  std::copy(mp3.begin(), mp3.end(), tagged.begin() + 30);
  std::copy_n("TAG", 3, tagged.end() - 128);
  const std::optional<Pcm> pcm = decodeSoundBytes(tagged);
  ASSERT_TRUE(pcm);
  // Mono, so samples equal frames: the tags must add none to the one second.
  EXPECT_EQ(int(pcm->samples.size()), 22050);
}

// Ten minutes at most: the frames of the one-second fixture repeated.
TEST(SoundDecode, SoundsOverTenMinutesAreRefused) {
  const auto mp3 = readBytes(kFixtures + "sine_22050_mono.mp3");
  // Past the first frame, which holds the encoder's length of one second.
  size_t second = 4;
  while (!(mp3[second] == mp3[0] && mp3[second + 1] == mp3[1])) ++second;
  // The search above starts at 4, past the first header, and takes the next repeat of the file's
  // first two bytes as the second frame. That needs a fixture beginning with a frame, not a tag.
  const std::vector<unsigned char> frames(mp3.begin() + long(second), mp3.end());
  const auto repeated = [&](int times) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < times; ++i) bytes.insert(bytes.end(), frames.begin(), frames.end());
    return bytes;
  };
  const std::optional<Pcm> minute = decodeSoundBytes(repeated(60));
  ASSERT_TRUE(minute);
  // Each copy carries the encoder's delay and padding: a little over a second.
  EXPECT_GE(int(minute->samples.size()), 60 * 22050);
  EXPECT_LT(int(minute->samples.size()), 65 * 22050);
  // 605 copies of at least a second each make 13340250 samples or more, over the 13230000 of ten
  // minutes at 22050 Hz.
  EXPECT_FALSE(decodeSoundBytes(repeated(605)));
}
