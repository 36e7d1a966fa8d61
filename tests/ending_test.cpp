// The death fade at the end of the battle and the epitaph screen, through the
// headless runner's log and shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "tests/test_support.h"

namespace {

using nlohmann::json;

// A shot read back through the kit: drawn opaque onto the back buffer.
struct Shot {
  std::vector<Rgb> pixels;
  const Rgb& at(int x, int y) const { return pixels[y * 640 + x]; }
};

Shot readShot(const std::string& path) {
  HeadlessKit kit;
  DrawRectangle(0, 0, 640, 240, 0, 1);
  const int image = LoadImageFile(path.c_str(), 0);
  EXPECT_NE(image, -1) << path;
  DrawImage(0, 0, image, 0);
  Shot shot;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 640; ++x) shot.pixels.push_back(backBufferPixel(x, y));
  }
  return shot;
}

int darkestChannel(const Shot& shot) {
  int darkest = 255;
  for (const Rgb& p : shot.pixels) darkest = std::min({darkest, p.r, p.g, p.b});
  return darkest;
}
bool allWhite(const Shot& shot) { return darkestChannel(shot) == 255; }

// The smallest box holding every pixel in which two shots differ; empty if none.
struct Box {
  int left = 640, top = 240, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};
Box differences(const Shot& a, const Shot& b) {
  Box box;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
             std::max(box.bottom, y)};
    }
  }
  return box;
}

class Ending : public ::testing::Test {
 protected:
  ~Ending() override { std::filesystem::remove_all(dir); }
  std::string shotPath(const std::string& name) const { return dir + "/" + name + ".png"; }
  const std::string dir = makeTempDir();
};

TEST_F(Ending, FadeRunsFromTheFirstNegativeHpTo655FramesThenTheEpitaph) {
  // The giant stands at 0 hit points until an arrow strikes it in frame 3.
  const json scenario = {
      {"giantHp", 0},
      {"spawnSchedule", false},
      {"enemies", {{{"state", "Arrow"}, {"x", 202}, {"y", 100}, {"vx", -1}, {"timer", 1}}}}};
  const std::string shots = " --shot 402:" + shotPath("402") + " --shot 530:" + shotPath("530") +
                            " --shot 657:" + shotPath("657") + " --shot e100:" + shotPath("e100") +
                            " --shot e315:" + shotPath("e315") + " --shot e316:" + shotPath("e316");
  const SimRun run = runSim(scenario.dump(), "", -1, shots);
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  EXPECT_EQ(run.frame(2)["hp"], 0);
  EXPECT_EQ(run.frame(2)["fade"], 655);
  EXPECT_EQ(run.frame(3)["hp"], -1);
  EXPECT_EQ(run.frame(3)["fade"], 654);
  EXPECT_EQ(run.frame(402)["fade"], 255);
  EXPECT_EQ(run.frame(403)["fade"], 254);
  EXPECT_EQ(run.frame(657)["fade"], 0);
  const auto overlaid = std::count_if(run.lines.begin(), run.lines.end(), [](const json& line) {
    return line.contains("fade") && line["fade"] < 255;
  });
  EXPECT_EQ(overlaid, 255);

  // The epitaph's 316 frames follow the last frame of the loop; the runner's
  // key wait returns at once.
  std::vector<json> expectedTail;
  for (int n = 1; n <= 316; ++n) expectedTail.push_back({{"epitaph", n}});
  expectedTail.push_back({{"end", {{"frames", 657}, {"epitaphFrames", 316}, {"exit", 0}}}});
  ASSERT_EQ(run.lines.size(), 657u + expectedTail.size());
  EXPECT_EQ(run.lines[656]["frame"], 657);
  EXPECT_EQ(std::vector<json>(run.lines.begin() + 657, run.lines.end()), expectedTail);

  // Frame 402 has no overlay yet; frame 530 is half white (opacity 128);
  // frame 657 is all white.
  const Shot beforeFade = readShot(shotPath("402"));
  const Shot midFade = readShot(shotPath("530"));
  EXPECT_LT(darkestChannel(beforeFade), 100);
  EXPECT_GE(darkestChannel(midFade), 124);
  EXPECT_FALSE(allWhite(midFade));
  EXPECT_TRUE(allWhite(readShot(shotPath("657"))));

  // Epitaph frame 100 is still behind an overlay of opacity 155; frames 315
  // and 316 differ only by the closing lines at (430, 150) and (430, 165).
  const Shot e100 = readShot(shotPath("e100"));
  EXPECT_GE(darkestChannel(e100), 150);
  EXPECT_FALSE(allWhite(e100));
  const Box closing = differences(readShot(shotPath("e315")), readShot(shotPath("e316")));
  ASSERT_FALSE(closing.empty());
  EXPECT_GE(closing.left, 430);
  EXPECT_GE(closing.top, 150);
  EXPECT_LT(closing.bottom, 165 + 16);
}

TEST_F(Ending, EpitaphCountsWholeSkyCyclesAsDays) {
  // Dying at once, the loop ends 655 frames on: at frameNumber 655, 1529 and 1530.
  auto epitaphAt100 = [&](int lastFrame) {
    const json scenario = {
        {"frameNumber", lastFrame - 655}, {"giantHp", -1}, {"spawnSchedule", false}};
    const std::string path = shotPath("days" + std::to_string(lastFrame));
    const SimRun run = runSim(scenario.dump(), "", -1, " --shot e100:" + path);
    EXPECT_EQ(run.end()["end"]["frames"], lastFrame);
    return readShot(path);
  };
  const Shot noDays = epitaphAt100(655);
  const Shot stillNoDays = epitaphAt100(1529);
  const Shot oneDay = epitaphAt100(1530);
  EXPECT_TRUE(differences(noDays, stillNoDays).empty());
  // Only the two digits at the start of the epitaph (drawn at (30, 90)) change.
  const Box digits = differences(stillNoDays, oneDay);
  ASSERT_FALSE(digits.empty());
  EXPECT_GE(digits.left, 29);
  EXPECT_LT(digits.right, 100);
  EXPECT_GE(digits.top, 89);
  EXPECT_LT(digits.bottom, 91 + 16);
}

// The epitaph in English, on the runner's shots: for one and for many days
// and kills, its three lines replace the Japanese one, clear of "GAME OVER",
// each in its own band of rows.
TEST_F(Ending, EnglishEpitaphFitsAboveGameOver) {
  const struct {
    int lastFrame;
    uint32_t kills;
  } cases[] = {{1530, 1}, {1530 * 12, 4294967295u}};
  for (const auto& c : cases) {
    const json scenario = {{"frameNumber", c.lastFrame - 655},
                           {"giantHp", -1},
                           {"killCount", c.kills},
                           {"spawnSchedule", false}};
    const std::string japanese = shotPath("japanese"), english = shotPath("english");
    const SimRun plain = runSim(scenario.dump(), "", -1, " --shot e316:" + japanese);
    const SimRun run = runSim(scenario.dump(), "", -1, " --english-epitaph --shot e316:" + english);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.lines, plain.lines) << "the English epitaph changed the log";
    const Shot before = readShot(japanese), after = readShot(english);
    // The English lines' white ink: white where the Japanese shot is not.
    const Rgb white{255, 255, 255};
    Box ink;
    std::vector<bool> inkRows(240);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (after.at(x, y) != white || before.at(x, y) == white) continue;
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
               std::max(ink.bottom, y)};
        inkRows[size_t(y)] = true;
      }
    }
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 30);
    EXPECT_LT(ink.right, 430) << "reaches GAME OVER's columns";
    // Rows 72-87, 90-105 and 108-123, one line each, nothing between.
    for (int y = 0; y < 240; ++y) {
      const bool inLine = (y >= 72 && y < 88) || (y >= 90 && y < 106) || (y >= 108 && y < 124);
      EXPECT_TRUE(inLine || !inkRows[size_t(y)]) << "white ink off the lines at row " << y;
    }
    for (const int line : {72, 90, 108}) {
      EXPECT_TRUE(std::count(inkRows.begin() + line, inkRows.begin() + line + 16, true) > 0)
          << "no line at " << line;
    }
  }
}

// Reduce flashing, on the runner's shots: the bar stays black from frame to
// frame, and nothing else of the frames or the log changes.
TEST_F(Ending, ReduceFlashingHoldsTheBarBlack) {
  std::string plainShots, steadyShots;
  for (int frame = 1; frame <= 3; ++frame) {
    const std::string n = std::to_string(frame);
    plainShots += " --shot " + n + ":" + shotPath("plain" + n);
    steadyShots += " --shot " + n + ":" + shotPath("steady" + n);
  }
  const SimRun plain = runSim("", "", 3, plainShots);
  const SimRun steady = runSim("", "", 3, " --reduce-flashing" + steadyShots);
  ASSERT_EQ(steady.exitCode, 0) << steady.errors;
  EXPECT_EQ(steady.lines, plain.lines);
  for (int frame = 1; frame <= 3; ++frame) {
    const std::string n = std::to_string(frame);
    const Shot before = readShot(shotPath("plain" + n)), after = readShot(shotPath("steady" + n));
    EXPECT_EQ(after.at(100, 5), (Rgb{0, 0, 0})) << "frame " << frame;
    const Box changed = differences(before, after);
    // The designed bar is white on even frames; only it differs, then.
    if (frame % 2 == 0) {
      EXPECT_EQ(changed.top, 0);
      EXPECT_LE(changed.bottom, 9);
    } else {
      EXPECT_TRUE(changed.empty()) << "frame " << frame;
    }
  }
}

TEST_F(Ending, ClosedWindowSkipsTheEpitaph) {
  struct Case {
    int hp, frames;
  };
  for (const Case c : {Case{640, 10}, Case{-1, 100}}) {
    const json scenario = {{"giantHp", c.hp}, {"spawnSchedule", false}};
    const SimRun run = runSim(scenario.dump(), "", c.frames);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), c.frames + 1u);
    EXPECT_EQ(run.end(),
              json({{"end", {{"frames", c.frames}, {"epitaphFrames", 0}, {"exit", 0}}}}));
  }
}

}  // namespace
