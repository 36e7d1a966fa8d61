// How the player asked for the game to be played; the defaults are the game
// as designed.
#pragma once

struct PlayOptions {
  bool fullscreen = false;  // start in fullscreen instead of a window
};
