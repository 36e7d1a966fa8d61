// The window closing at any point of the game: the frame being drawn is
// finished and presented, nothing after it, and the program returns 0.
// tests/e2e/faults.sh covers the real window, the missing display, audio
// device and font, and the signals.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <thread>

#include "effects/effect.h"
#include "enemies/enemy.h"
#include "game/ending.h"
#include "game/entry.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "state/battle_state.h"
#include "tests/test_support.h"

namespace {

struct CloseCase {
  const char* name;
  int32_t giantHp;
  int32_t fadeCounter;
  bool onEpitaph;  // closeAt counts epitaph frames, else frames of the loop
  int closeAt;
};

const CloseCase kCloseCases[] = {
    {"DuringPlay", 640, 655, false, 30},
    {"DuringTheFade", -1, 300, false, 100},
    {"WhenTheScreenIsAlmostWhite", -1, 300, false, 299},
    {"OnTheEpitaphsFadeIn", -1, 10, true, 100},
    {"OnTheStillEpitaph", -1, 10, true, 300},
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class ClosingTheWindow : public ::testing::TestWithParam<CloseCase> {
 protected:
  ClosingTheWindow() : previousDir_(std::filesystem::current_path()) {
    std::filesystem::current_path(TORVAK_DATA_DIR);
    kit::UseHeadless(true);
    EndKit();  // the run starts and ends its own kit
  }
  ~ClosingTheWindow() override {
    resetBattleState();
    std::filesystem::current_path(previousDir_);
  }

  std::filesystem::path previousDir_;
};

TEST_P(ClosingTheWindow, FinishesTheFrameAndPresentsNoOther) {
  const CloseCase& c = GetParam();
  int loopFrames = 0, epitaphFrames = 0, presentedAfterClose = 0;
  int32_t fadeAtClose = -1;
  bool closed = false;
  const auto close = [&] {
    kit::CloseWindow();
    closed = true;
    fadeAtClose = battle->fadeCounter;
  };

  RunHooks hooks;
  hooks.spawnScheduleOn = false;
  hooks.beforeMusic = [&](Giant&, int32_t&, int32_t&) {
    resetBattleState();
    battle->giantHp = c.giantHp;
    battle->fadeCounter = c.fadeCounter;
  };
  hooks.framePresented = [&](int32_t, int32_t, const Giant&) {
    presentedAfterClose += closed;
    if (++loopFrames == c.closeAt && !c.onEpitaph) close();
  };
  hooks.epitaphFramePresented = [&](int frame) {
    presentedAfterClose += closed;
    epitaphFrames = frame;
    if (frame == c.closeAt && c.onEpitaph) close();
  };

  EXPECT_EQ(runTorvak(hooks), 0);
  EXPECT_TRUE(closed);
  EXPECT_EQ(presentedAfterClose, 0);
  if (c.onEpitaph) {
    EXPECT_EQ(loopFrames, c.fadeCounter);  // the fade ran out first
    EXPECT_EQ(epitaphFrames, c.closeAt);
  } else {
    EXPECT_EQ(loopFrames, c.closeAt);
    EXPECT_EQ(epitaphFrames, 0);  // the epitaph's own test fails at once
    EXPECT_GT(fadeAtClose, 0);    // the fade had not run out
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, ClosingTheWindow, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The real window, closed by the window manager while the epitaph waits for
// its key. The game needs minutes to get there, so the kit's wait is tested
// by itself; tests/e2e/faults.sh runs this under a virtual display with a
// window manager and sets TORVAK_REAL_WINDOW.
TEST(RealWindow, ClosingWhileWaitingForAKeyEndsTheWait) {
  if (std::getenv("TORVAK_REAL_WINDOW") == nullptr) {
    GTEST_SKIP() << "needs a display with a window manager (tests/e2e/faults.sh)";
  }
  using Clock = std::chrono::steady_clock;
  kit::UseHeadless(false);
  SetWindowTitle("Torvak");
  ChangeWindowMode(1);
  ASSERT_EQ(InitKit(), 0);
  ASSERT_EQ(SetDrawTarget(-2), 0);
  PresentFrame();

  Clock::time_point closedAt{};
  std::thread windowManager([&] {
    // Until the window manager has taken the window in, there is none to close.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (runCommand("wmctrl -c Torvak 2>/dev/null") == 0) {
        closedAt = Clock::now();
        return;
      }
    }
  });
  WaitForAnyKey();
  const Clock::time_point returnedAt = Clock::now();
  windowManager.join();

  ASSERT_NE(closedAt, Clock::time_point{}) << "wmctrl never found the window";
  EXPECT_LT(returnedAt - closedAt, std::chrono::milliseconds(500));
  EXPECT_EQ(PumpMessages(), -1);
  EndKit();
  kit::UseHeadless(true);
}

}  // namespace
