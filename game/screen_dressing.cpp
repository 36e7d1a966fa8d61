/*
 * Draws what surrounds the fighters. The sky fills the whole screen, so it has to come before the
 * background picture, which is laid over it with transparency.
 */
#include "game/screen_dressing.h"

#include <cstdio>

#include "platform/kit.h"
#include "state/battle_state.h"

SkyColour skyColourAt(int32_t skyPhase) {
  // Each stage lasts 510 phases, and k climbs from 0 to 127 within it. Phase 600 is stage 1 with k
  // = 90 / 4 = 22, giving 150, 128, 233.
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

void drawOutlinedLine(int x, int y, const std::string& text) {
  constexpr int kOffsets[4][2] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
  for (const auto& offset : kOffsets)
    DrawTextLine(x + offset[0], y + offset[1], text.c_str(), 0, 0);
  DrawTextLine(x, y, text.c_str(), -1, 0);
}

void drawSky(int32_t skyPhase) {
  const SkyColour sky = skyColourAt(skyPhase);
  DrawRectangle(0, 0, kScreenWidth, kScreenHeight, MakeColor(sky.red, sky.green, sky.blue),
                kFilled);
}

void drawBackground(const ImageRef& backgroundImage) {
  DrawImage(0, 0, imageFrame(backgroundImage, 0), kTransparent);
}

void drawHud(bool steadyBar) {
  battle->hpBarColor = ~battle->hpBarColor;
  // The hit points serve directly as the bar's right edge, one pixel each.
  DrawRectangle(0, 0, battle->giantHp, 10, steadyBar ? 0 : battle->hpBarColor, kFilled);

  char counter[32];
  std::snprintf(counter, sizeof counter, "Killed : %06u", battle->killCount);
  drawOutlinedLine(480, 2, counter);
}
