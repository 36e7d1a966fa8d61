// The player's character at the left of the field and its four attacks.
#pragma once

#include <cstdint>

#include "assets/image_cache.h"

struct Giant {
  Giant();

  // One frame: start or run an attack, draw, release the soul at death.
  void update();

  int32_t pTimer = 0;
  int32_t needleTimer = 0;
  int32_t beamTimer = 0;
  int32_t clapTimer = 0;
  ImageRef waitImage;
  ImageRef pImages;
  ImageRef needleImages;
  ImageRef beamImages;
  ImageRef beamEffectImages;
  ImageRef clapImages;
  int32_t currentImage;
  // giantHp at the end of the previous update; taken from giantHp by the first.
  int32_t previousHp = 0;
  bool previousHpSet = false;
};
