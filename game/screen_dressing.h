// The sky, the background picture and the heads-up display.
#pragma once

#include <cstdint>

#include "assets/image_cache.h"

struct SkyColour {
  int red, green, blue;
};
// The sky's colour at a phase of its 1530-frame day: white, blue, red, white.
SkyColour skyColourAt(int32_t skyPhase);

void drawSky(int32_t skyPhase);
void drawBackground(const ImageRef& backgroundImage);
void drawHud();
