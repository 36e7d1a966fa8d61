// Every picture and sound of the game, each once: its path, the row of frames
// the game cuts a picture into, and when the page has the file. The entries
// are the rows of assets/manifest.csv, which the build writes into
// assets/manifest_files.h; the browser build and art/generate.py read the
// same file.
#pragma once

#include <cstdint>

// When the page has a file: in the data it preloads before the first frame,
// or fetched once the battle runs (a picture not yet in draws nothing, a
// sound is silent). The other builds have every file from the start.
enum class Loaded : uint8_t { AtStart, Later };

struct PictureFile {
  const char* path;  // as the game asks for it, from data/
  int32_t frames;    // side by side in one row; 1: a picture loaded whole
  int32_t frameWidth;
  int32_t frameHeight;
  Loaded loaded;
};

struct SoundFile {
  const char* path;
  Loaded loaded;
};

#include "assets/manifest_files.h"

// What a record holds for a state drawn without a picture, as an arrow is a
// line: no frames, so nothing is loaded and every frame draws nothing.
inline constexpr PictureFile kNoPictures{"", 0, 0, 0, Loaded::AtStart};
