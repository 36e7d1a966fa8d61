// How the player asked for the game to be played; the defaults are the game
// as designed.
#pragma once

#include "game/comforts.h"

struct PlayOptions {
  bool fullscreen = false;  // start in fullscreen instead of a window
  Comforts comforts;        // opt-in, all off by default
};
