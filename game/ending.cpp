/*
 * Ends a lost battle in two stages. During the frame loop the screen fades to white as fadeCounter
 * runs down, and the loop stops when it reaches 0. The epitaph screen then fades in from white
 * with a countdown of its own, shows the closing text and waits for a key.
 */
#include "game/ending.h"

#include <cstdio>
#include <string>
#include <vector>
#include "assets/image_cache.h"

#include "game/screen_dressing.h"
#include "giant/giant.h"
#include "platform/kit.h"
#include "state/battle_state.h"

void updateDeathFade() {
  // Exactly 0 hit points do not start the fade; it takes a negative number.
  if (battle->giantHp < 0) battle->fadeCounter -= 1;
  if (battle->fadeCounter < 255) {
    // The veil is drawn from 254 down: alpha 1 at first, 255 at a counter of 0.
    SetBlendMode(kBlendAlpha, 255 - battle->fadeCounter);
    DrawRectangle(0, 0, kScreenWidth, kScreenHeight, -1, kFilled);
    SetBlendMode(kBlendOpaque, 0);
  }
}

namespace {

// "N days N nights fighting on bravely: here sleeps the giant who defeated as
// many as K enemy soldiers."
constexpr const char* kEpitaph = "%d日%d晩　果敢に戦い続け　%u体もの敵兵を倒した巨人　ここに眠る";

// Text beyond 255 bytes is cut off, not written past the buffer.
std::string formatted(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

struct EpitaphLine {
  int x, y;
  std::string text;
};

// The Japanese line at its place, or the same words in English on three
// lines around it, clear of "GAME OVER" below and to the right.
std::vector<EpitaphLine> epitaphLines(int32_t days, uint32_t kills, bool inEnglish) {
  if (!inEnglish) return {{30, 90, formatted(kEpitaph, days, days, kills)}};
  const bool oneDay = days == 1, oneKill = kills == 1;
  return {
      {30, 72,
       formatted("For %d %s and %d %s he fought on bravely;", days, oneDay ? "day" : "days", days,
                 oneDay ? "night" : "nights")},
      {30, 90,
       kills > 1 ? formatted("he felled as many as %u enemy soldiers.", kills)
                 : formatted("he felled %u enemy %s.", kills, oneKill ? "soldier" : "soldiers")},
      {30, 108, "Here sleeps the giant."},
  };
}

}  // namespace

bool runEpitaphScreen(int32_t frameNumber, Giant& giant,
                      const std::function<void(int)>& onPresented, bool inEnglish) {
  int32_t epitaphFade = 255;
  // Whole days only: with 1530 frames to a day, 3059 frames count as 1.
  const int32_t daysFought = frameNumber / kDayFrames;
  const std::vector<EpitaphLine> lines = epitaphLines(daysFought, battle->killCount, inEnglish);
  // Both calls are made before either result is tested, so a failed keyboard read does not skip
  // the messages.
  const int keyResult = ReadKeyboardState(battle->keyState.data());
  const int pumpResult = PumpMessages();
  if (keyResult != 0 || pumpResult != 0) return false;

  for (int epitaphFrame = 1;; ++epitaphFrame) {
    DrawRectangle(0, 0, kScreenWidth, kScreenHeight, -1, kFilled);
    // Static, so the picture is acquired once and kept for later runs in the same process.
    static const ImageRef epitaphBackground = acquirePicture(kEpitaphScenePicture);
    DrawImage(0, 0, imageFrame(epitaphBackground, 0), kTransparent);
    giant.show();
    for (const EpitaphLine& line : lines) drawOutlinedLine(line.x, line.y, line.text);

    epitaphFade -= 1;
    // The fade goes on counting below 0 as a timer, so the alpha is held at 0. The veil is gone at
    // frame 255, and the closing text comes at frame 316, when the count is -61.
    SetBlendMode(kBlendAlpha, epitaphFade > 0 ? epitaphFade : 0);
    DrawRectangle(0, 0, kScreenWidth, kScreenHeight, -1, kFilled);
    SetBlendMode(kBlendOpaque, 0);

    if (epitaphFade < -60) {
      DrawTextLine(430, 150, "GAME OVER", 0, 0);
      DrawTextLine(430, 165, "PUSH ANY KEY", 0, 0);
      // Presented before the wait, or the player would not see the prompt.
      PresentFrame();
      if (onPresented) onPresented(epitaphFrame);
      WaitForAnyKey();
      return true;
    }
    PresentFrame();
    if (onPresented) onPresented(epitaphFrame);
    const int keys = ReadKeyboardState(battle->keyState.data());
    const int pump = PumpMessages();
    if (keys != 0 || pump != 0) return false;
  }
}
