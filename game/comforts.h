// Opt-in comforts of the player's: all off, the game looks as designed.
#pragma once

struct Comforts {
  // The hit-point bar keeps its first colour, black, instead of flipping
  // between black and white every frame.
  bool reduceFlashing = false;
  // The epitaph in English rather than Japanese.
  bool englishEpitaph = false;
};
