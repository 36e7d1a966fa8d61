// The sky's day cycle, the flickering hit-point bar and the outlined kill
// counter, checked on the back buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/entry.h"
#include "game/screen_dressing.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "state/battle_state.h"
#include "tests/test_support.h"

namespace {

constexpr int kBlue = 0x001F;  // RGB565 pure blue: neither the bar's nor the text's colour

void fillScreen(int colour) { DrawRectangle(0, 0, 640, 240, colour, 1); }

// What a colour looks like once stored in the 16-bit screen format.
Rgb as565(int r, int g, int b) {
  const int r5 = r >> 3, g6 = g >> 2, b5 = b >> 3;
  return {(r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2)};
}

using Pixels = std::set<std::pair<int, int>>;

// Pixels of the top-right corner, where the counter lives, that have a colour.
Pixels cornerPixelsOf(const Rgb& colour) {
  Pixels found;
  for (int y = 0; y < 24; ++y) {
    for (int x = 440; x < 640; ++x) {
      if (backBufferPixel(x, y) == colour) found.insert({x, y});
    }
  }
  return found;
}

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};

class Hud : public ::testing::Test {
 protected:
  void TearDown() override {
    battle->giantHp = savedHp;
    battle->killCount = savedKills;
    battle->hpBarColor = savedBarColour;
  }

  // The ink of a line drawn alone in white at the counter's place.
  Pixels inkOf(const std::string& line) {
    fillScreen(kBlue);
    DrawTextLine(480, 2, line.c_str(), -1, 0);
    return cornerPixelsOf(kWhite);
  }

  const int32_t savedHp = battle->giantHp;
  const uint32_t savedKills = battle->killCount;
  const int32_t savedBarColour = battle->hpBarColor;
  HeadlessKit kit;
};

TEST_F(Hud, SkyRunsFromWhiteThroughBlueAndRedBackToWhite) {
  struct Case {
    int phase;
    SkyColour colour;
  };
  const Case cases[] = {
      {0, {255, 255, 255}},    {1, {255, 255, 255}},    {2, {255, 255, 255}},
      {3, {255, 255, 255}},    {4, {254, 254, 255}},    {508, {128, 128, 255}},
      {509, {128, 128, 255}},  {510, {128, 128, 255}},  {511, {128, 128, 255}},
      {512, {128, 128, 255}},  {513, {128, 128, 255}},  {514, {129, 128, 254}},
      {1018, {255, 128, 128}}, {1019, {255, 128, 128}}, {1020, {255, 128, 128}},
      {1021, {255, 128, 128}}, {1022, {255, 128, 128}}, {1023, {255, 128, 128}},
      {1024, {255, 129, 129}}, {1528, {255, 255, 255}}, {1529, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    const SkyColour sky = skyColourAt(c.phase);
    EXPECT_EQ(sky.red, c.colour.red);
    EXPECT_EQ(sky.green, c.colour.green);
    EXPECT_EQ(sky.blue, c.colour.blue);

    fillScreen(kBlue);
    drawSky(c.phase);
    const Rgb expected = as565(c.colour.red, c.colour.green, c.colour.blue);
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {320, 120}, {0, 239}, {639, 239}}) {
      EXPECT_EQ(backBufferPixel(x, y), expected) << "at " << x << "," << y;
    }
  }
}

TEST_F(Hud, BarIsAsWideAsTheHitPointsAndTenPixelsHigh) {
  struct Case {
    int32_t hp;
    int width;
  };
  const Case cases[] = {{640, 640}, {639, 639}, {1, 1}, {0, 0}, {-1, 0}, {-640, 0}};
  battle->killCount = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    battle->giantHp = c.hp;
    battle->hpBarColor = -1;
    fillScreen(kBlue);
    drawHud();
    // The counter covers x 479..602 of the top rows; look around it.
    for (int x = 0; x < 640; ++x) {
      if (x >= 470 && x < 610) continue;
      for (int y = 0; y < 10; ++y) {
        ASSERT_EQ(backBufferPixel(x, y), x < c.width ? kBlack : as565(0, 0, 255))
            << "at " << x << "," << y;
      }
      ASSERT_EQ(backBufferPixel(x, 10), as565(0, 0, 255)) << "at " << x;
    }
  }
}

TEST_F(Hud, BarFlickersStartingBlack) {
  battle->giantHp = 640;
  battle->hpBarColor = -1;  // as the program starts
  const std::pair<int32_t, Rgb> frames[] = {{0, kBlack}, {-1, kWhite}, {0, kBlack}, {-1, kWhite}};
  for (const auto& [barColour, pixel] : frames) {
    fillScreen(kBlue);
    drawHud();
    EXPECT_EQ(battle->hpBarColor, barColour);
    EXPECT_EQ(backBufferPixel(0, 0), pixel);
    EXPECT_EQ(backBufferPixel(200, 9), pixel);
  }
}

// A steady bar is drawn black, while its colour in the battle flips as ever,
// so that replays and logs do not tell the two apart.
TEST_F(Hud, SteadyBarStaysBlackWhileItsColourStillFlips) {
  battle->giantHp = 640;
  battle->hpBarColor = -1;
  for (const int32_t barColour : {0, -1, 0, -1}) {
    fillScreen(kBlue);
    drawHud(true);
    EXPECT_EQ(battle->hpBarColor, barColour);
    EXPECT_EQ(backBufferPixel(0, 0), kBlack);
    EXPECT_EQ(backBufferPixel(200, 9), kBlack);
  }
}

TEST_F(Hud, BarIsBlackInTheRunsFirstFrameAndWhiteInItsSecond) {
  std::vector<Rgb> barPixels;
  RunHooks hooks;
  hooks.spawnScheduleOn = false;
  hooks.framePresented = [&](int32_t frameNumber, int32_t, const auto&) {
    barPixels.push_back(backBufferPixel(100, 5));
    if (frameNumber == 2) kit::CloseWindow();
  };
  battle->giantHp = 640;
  battle->hpBarColor = -1;
  // The run starts and ends its own kit.
  kit::UseHeadless(true);
  EndKit();
  EXPECT_EQ(runTorvak(hooks), 0);
  EXPECT_EQ(barPixels, (std::vector<Rgb>{kBlack, kWhite}));
  // Leave a running kit for the fixture to end.
  InitKit();
  SetDrawTarget(kBackBuffer);
}

TEST_F(Hud, CounterShowsTheKillsWithAtLeastSixDigits) {
  struct Case {
    uint32_t kills;
    const char* line;
  };
  const Case cases[] = {
      {0, "Killed : 000000"},
      {7, "Killed : 000007"},
      {123456, "Killed : 123456"},
      {1234567, "Killed : 1234567"},
      {4294967295u, "Killed : 4294967295"},
  };
  battle->giantHp = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Pixels expected = inkOf(c.line);
    ASSERT_FALSE(expected.empty());
    battle->killCount = c.kills;
    fillScreen(kBlue);
    drawHud();
    EXPECT_EQ(cornerPixelsOf(kWhite), expected);
  }
}

TEST_F(Hud, SevenDigitsGrowTheCounterToTheRight) {
  battle->giantHp = 0;
  const auto rightmost = [](const Pixels& ink) {
    int right = -1;
    for (auto [x, y] : ink) right = std::max(right, x);
    return right;
  };
  battle->killCount = 999999;
  fillScreen(kBlue);
  drawHud();
  const int sixDigits = rightmost(cornerPixelsOf(kWhite));
  battle->killCount = 1000000;
  fillScreen(kBlue);
  drawHud();
  const int sevenDigits = rightmost(cornerPixelsOf(kWhite));
  EXPECT_LT(sixDigits, 480 + 15 * 8);
  EXPECT_GE(sevenDigits, 480 + 15 * 8);
}

TEST_F(Hud, CounterIsWhiteWithABlackEdgeFromItsFourDiagonalCopies) {
  battle->giantHp = 0;
  battle->killCount = 2024;
  const Pixels white = inkOf("Killed : 002024");
  Pixels edge;
  for (auto [x, y] : white) {
    for (int dx : {-1, 1}) {
      for (int dy : {-1, 1}) {
        if (!white.count({x + dx, y + dy})) edge.insert({x + dx, y + dy});
      }
    }
  }
  fillScreen(kBlue);
  drawHud();
  // White copy last and whole; black exactly where a diagonal copy reaches
  // past it; the rest of the corner untouched.
  EXPECT_EQ(cornerPixelsOf(kWhite), white);
  EXPECT_EQ(cornerPixelsOf(kBlack), edge);
  EXPECT_EQ(cornerPixelsOf(as565(0, 0, 255)).size(), 200u * 24u - white.size() - edge.size());
}

}  // namespace
