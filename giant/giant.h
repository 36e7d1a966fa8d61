// The player's character at the left of the field and its four attacks.
#pragma once

#include <cstdint>

#include "assets/image_cache.h"
#include "enemies/zone.h"

// Where the giant's picture is drawn, and four pixels to the left in a frame
// in which it is hurt.
constexpr int32_t kGiantX = 100;
constexpr int32_t kGiantShakenX = 96;
constexpr int32_t kGiantY = -20;
// The giant's body: an arrow that reaches it strikes.
constexpr Zone kGiantBodyZone{170, 199, 30, 199};

struct Giant {
  Giant();

  // One frame of the battle: start or run an attack while the giant lives,
  // then show it.
  void update();
  // Draws the giant, four pixels to the left in a frame in which giantHp
  // changed, then takes note of giantHp: the frame it first falls to 0 or
  // below releases the soul. All the fallen giant does on the epitaph.
  void show();

  // Each attack's frame counter, from 1 at its start; 0 while it does not run.
  int32_t closeBlowTimer = 0;
  int32_t needleTimer = 0;
  int32_t beamTimer = 0;
  int32_t clapTimer = 0;
  ImageRef waitImage;
  ImageRef closeBlowImages;
  ImageRef needleImages;
  ImageRef beamImages;
  // The beam's flash, drawn over the giant by the beam effect
  // (effects/effect_update.cpp): held by the giant for the whole battle, so
  // it is loaded before the first beam (in the page, decoded while the
  // battle runs) rather than at each beam.
  ImageRef beamEffectImages;
  ImageRef clapImages;
  int32_t currentImage;
  // giantHp at the end of the previous show; taken from giantHp by the first.
  int32_t previousHp = 0;
  bool previousHpSet = false;

 private:
  void runAttack();
};
