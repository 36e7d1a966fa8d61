// The kit's life cycle in headless mode, the random generator, the headless
// keyboard and window controls, and the back buffer's PNG.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_control.h"
#include "tests/kit_png_fixture.h"
#include "tests/test_support.h"

namespace {

// Copies all 640 x 240 16-bit pixels, so a picture can still be compared after later drawing has
// changed the live buffer.
std::vector<uint16_t> backBuffer() {
  return {kit::BackBuffer(), kit::BackBuffer() + kScreenWidth * kScreenHeight};
}

// Runs a reference std::mt19937 from the same seed beside the kit. Both sequences stay in step
// only if RandomUpTo uses exactly one generator output per call, even for n = 0, where the answer
// is known in advance.
TEST(KitRandomTest, DrawsScaleTheGeneratorsOutputs) {
  for (const uint32_t seed : {1u, 42u, 0u, 0xffffffffu}) {
    HeadlessKit kit(TORVAK_DATA_DIR, seed);
    std::mt19937 reference(seed);
    for (const int n : {0, 1, 2, 99, 639, 1000000, INT_MAX}) {
      for (int i = 0; i < 50; ++i) {
        const uint64_t r = reference();
        // Scales a 32-bit output to 0..n inclusive by multiplying and keeping the high half: for n
        // = 99, r = 0x80000000 gives 50. The 64-bit types matter, since n + 1 for INT_MAX does not
        // fit an int.
        const int expected = static_cast<int>((r * (uint64_t(n) + 1)) >> 32);
        const int drawn = RandomUpTo(n);
        ASSERT_EQ(drawn, expected) << "seed " << seed << " n " << n;
        ASSERT_GE(drawn, 0);
        ASSERT_LE(drawn, n);
      }
    }
  }
}

TEST(KitRandomTest, EveryStartReseedsAndBothEndsAreReached) {
  std::vector<int> first, second;
  {
    HeadlessKit kit(TORVAK_DATA_DIR, 7);
    for (int i = 0; i < 200; ++i) first.push_back(RandomUpTo(3));
  }
  {
    HeadlessKit kit(TORVAK_DATA_DIR, 7);
    for (int i = 0; i < 200; ++i) second.push_back(RandomUpTo(3));
  }
  // Equal sequences mean the second start went back to the seed instead of carrying on from where
  // the first kit stopped.
  EXPECT_EQ(first, second);
  EXPECT_NE(std::find(first.begin(), first.end(), 0), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), 3), first.end());
  EXPECT_EQ(RandomUpTo(-5), 0);  // nonsense bounds draw nothing dangerous
}

TEST(KitHeadlessTest, KeysComeOnlyFromTheSource) {
  HeadlessKit kit;
  uint8_t keys[256];
  // Filled with a value that is neither 0 nor 1, so 256 zeros afterwards prove that the call wrote
  // the whole array.
  std::fill(std::begin(keys), std::end(keys), 9);
  EXPECT_EQ(ReadKeyboardState(keys), 0);
  EXPECT_EQ(std::count(std::begin(keys), std::end(keys), 0), 256);

  kit::SetKeyboardSource([](uint8_t state[256]) { state[44] = state[46] = 1; });
  EXPECT_EQ(ReadKeyboardState(keys), 0);
  EXPECT_EQ(keys[44], 1);
  EXPECT_EQ(keys[46], 1);
  EXPECT_EQ(std::count(std::begin(keys), std::end(keys), 0), 254);
  kit::SetKeyboardSource(nullptr);
  EXPECT_EQ(ReadKeyboardState(keys), 0);
  // Key 44 was down in the previous read; with the source removed it must not linger.
  EXPECT_EQ(keys[44], 0);
  EXPECT_EQ(ReadKeyboardState(nullptr), -1);
}

TEST(KitHeadlessTest, TheWindowClosesOnlyWhenTold) {
  {
    HeadlessKit kit;
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(WaitForAnyKey(), 0);  // returns at once
    EXPECT_EQ(PresentFrame(), 0);
    EXPECT_EQ(PumpMessages(), 0);
    kit::CloseWindow();
    // Asked twice because the closed state has to last: reading it once must not use it up.
    EXPECT_EQ(PumpMessages(), -1);
    EXPECT_EQ(PumpMessages(), -1);
  }
  {
    HeadlessKit kit;  // a new start has an open window again
    EXPECT_EQ(PumpMessages(), 0);
  }
  // Closing before the start counts for the run that follows.
  kit::CloseWindow();
  // The earlier block needs a close request to be gone by the next start, while this one needs a
  // request made between runs to survive the start. Clearing it at every start would break this
  // case.
  HeadlessKit kit;
  EXPECT_EQ(PumpMessages(), -1);
}

TEST(KitHeadlessTest, AStartClearsTheScreenAndTheBlendMode) {
  {
    HeadlessKit kit;
    EXPECT_EQ(SetDrawTarget(-2), 0);
    EXPECT_EQ(SetDrawTarget(5), -1);
    DrawRectangle(0, 0, 640, 240, -1, 1);
    // Left switched on deliberately: at strength 10 of 255 the white pixel drawn after the next
    // start would come out almost black.
    SetBlendMode(1, 10);
  }
  HeadlessKit kit;
  EXPECT_EQ(backBufferPixel(320, 120), (Rgb{0, 0, 0}));
  DrawRectangle(0, 0, 1, 1, -1, 1);
  EXPECT_EQ(backBufferPixel(0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(SetScreenMode(640, 240, 16, 60), 0);
  EXPECT_EQ(SetScreenMode(800, 600, 32, 60), -1);
}

TEST(KitHeadlessTest, TheBackBufferPngIs640By240RgbAndRoundTrips) {
  png_fixture::TempDir dir;
  HeadlessKit kit(dir.path);
  // 32 stripes of 20 pixels fill the 640 columns, each in its own colour; the last one is (248, 7,
  // 123).
  for (int i = 0; i < 32; ++i) {
    DrawRectangle(i * 20, 0, i * 20 + 20, 240, MakeColor(i * 8, 255 - i * 8, (i * 37) % 256), 1);
  }
  DrawCircleShape(320, 120, 50, MakeColor(255, 0, 255), 1);
  const std::vector<uint16_t> drawn = backBuffer();
  ASSERT_TRUE(kit::WriteBackBufferPng("shot.png"));

  std::ifstream file("shot.png", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  ASSERT_GT(bytes.size(), 33u);
  // Skips the 8-byte signature and the 4-byte chunk length, then takes the chunk name and its 13
  // data bytes: width 2 * 256 + 128 = 640, height 240, 8 bits a sample, colour type 2 for RGB.
  const std::vector<uint8_t> header(bytes.begin() + 12, bytes.begin() + 29);
  EXPECT_EQ(header,
            (std::vector<uint8_t>{'I', 'H', 'D', 'R', 0, 0, 2, 128, 0, 0, 0, 240, 8, 2, 0, 0, 0}));

  const int image = LoadImageFile("shot.png", 0);
  ASSERT_GT(image, 0);
  // Blacks out the screen first, so that a match can only come from the file. The picture is then
  // drawn without transparency, because the magenta disc would otherwise be skipped as the colour
  // key.
  DrawRectangle(0, 0, 640, 240, 0, 1);
  DrawImage(0, 0, image, 0);
  EXPECT_EQ(backBuffer(), drawn);
  EXPECT_FALSE(kit::WriteBackBufferPng("no/such/folder/shot.png"));
}

}  // namespace
