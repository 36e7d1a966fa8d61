// The sky, the background picture and the heads-up display.
#pragma once

#include <cstdint>
#include <string>

#include "assets/image_cache.h"

struct SkyColour {
  int red, green, blue;
};
// The sky's colour at a phase of its 1530-frame day: white, blue, red, white.
SkyColour skyColourAt(int32_t skyPhase);

// White text with a black outline: drawn black one pixel off on each
// diagonal, then white at (x, y).
void drawOutlinedLine(int x, int y, const std::string& text);

void drawSky(int32_t skyPhase);
void drawBackground(const ImageRef& backgroundImage);
// The bar's colour still flips in the battle every frame, so that a run looks
// the same to replays and logs, but a steady bar is drawn black.
void drawHud(bool steadyBar = false);
