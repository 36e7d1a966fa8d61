#include "game/screen_dressing.h"

#include "platform/kit.h"
#include "state/battle_state.h"

SkyColour skyColourAt(int32_t skyPhase) {
  const int32_t stage = (skyPhase / 255) / 2;
  if (stage == 0) {
    const int k = skyPhase / 4;
    return {255 - k, 255 - k, 255};
  }
  if (stage == 1) {
    const int k = (skyPhase - 510) / 4;
    return {128 + k, 128, 255 - k};
  }
  const int k = (skyPhase - 1020) / 4;
  return {255, 128 + k, 128 + k};
}

void drawSky(int32_t skyPhase) {
  const SkyColour sky = skyColourAt(skyPhase);
  DrawRectangle(0, 0, kScreenWidth, kScreenHeight, MakeColor(sky.red, sky.green, sky.blue),
                kFilled);
}

void drawBackground(const ImageRef& backgroundImage) {
  DrawImage(0, 0, imageFrame(backgroundImage, 0), kTransparent);
}

void drawHud() {
  battle->hpBarColor = ~battle->hpBarColor;
  DrawRectangle(0, 0, battle->giantHp, 10, battle->hpBarColor, kFilled);

  DrawTextFormatted(479, 1, 0, "Killed : %06u", battle->killCount);
  DrawTextFormatted(481, 3, 0, "Killed : %06u", battle->killCount);
  DrawTextFormatted(479, 3, 0, "Killed : %06u", battle->killCount);
  DrawTextFormatted(481, 1, 0, "Killed : %06u", battle->killCount);
  DrawTextFormatted(480, 2, -1, "Killed : %06u", battle->killCount);
}
