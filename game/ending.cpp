#include "game/ending.h"

#include "assets/image_cache.h"
#include "giant/giant.h"
#include "platform/kit.h"
#include "state/battle_state.h"

void updateDeathFade() {
  if (battle->giantHp < 0) battle->fadeCounter -= 1;
  if (battle->fadeCounter < 255) {
    SetBlendMode(kBlendAlpha, 255 - battle->fadeCounter);
    DrawRectangle(0, 0, kScreenWidth, kScreenHeight, -1, kFilled);
    SetBlendMode(kBlendOpaque, 0);
  }
}

namespace {
// "N days N nights fighting on bravely: here sleeps the giant who defeated as
// many as K enemy soldiers."
constexpr const char* kEpitaph = "%d日%d晩　果敢に戦い続け　%u体もの敵兵を倒した巨人　ここに眠る";
}  // namespace

bool runEpitaphScreen(int32_t frameNumber, Giant& giant,
                      const std::function<void(int)>& onPresented) {
  int32_t epitaphFade = 255;
  const int32_t daysFought = frameNumber / kDayFrames;
  const int keyResult = ReadKeyboardState(battle->keyState.data());
  const int pumpResult = PumpMessages();
  if (keyResult != 0 || pumpResult != 0) return false;

  for (int epitaphFrame = 1;; ++epitaphFrame) {
    DrawRectangle(0, 0, kScreenWidth, kScreenHeight, -1, kFilled);
    static const ImageRef epitaphBackground = acquireImage("src/bg_ed.png");
    DrawImage(0, 0, imageFrame(epitaphBackground, 0), kTransparent);
    giant.show();
    DrawTextFormatted(31, 91, 0, kEpitaph, daysFought, daysFought, battle->killCount);
    DrawTextFormatted(29, 91, 0, kEpitaph, daysFought, daysFought, battle->killCount);
    DrawTextFormatted(31, 89, 0, kEpitaph, daysFought, daysFought, battle->killCount);
    DrawTextFormatted(29, 89, 0, kEpitaph, daysFought, daysFought, battle->killCount);
    DrawTextFormatted(30, 90, -1, kEpitaph, daysFought, daysFought, battle->killCount);

    epitaphFade -= 1;
    SetBlendMode(kBlendAlpha, epitaphFade > 0 ? epitaphFade : 0);
    DrawRectangle(0, 0, kScreenWidth, kScreenHeight, -1, kFilled);
    SetBlendMode(kBlendOpaque, 0);

    if (epitaphFade < -60) {
      DrawTextLine(430, 150, "GAME OVER", 0, 0);
      DrawTextLine(430, 165, "PUSH ANY KEY", 0, 0);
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
