// The image store and the colour key that loading reads. Only platform/
// includes this.
#pragma once

#include <cstdint>
#include <vector>

namespace kit::detail {

// Pixels [start, start + length) of one row that are not the key colour.
struct Run {
  int32_t start = 0;
  int32_t length = 0;
};

// A picture converted to RGB565 once at load, with the colour key it took.
// Its rows are also split into runs of non-key pixels at load, so a
// colour-keyed draw copies whole runs instead of testing every pixel.
struct Image {
  int width = 0;
  int height = 0;
  uint16_t key = 0;
  std::vector<uint16_t> pixels;   // row after row, pitch width
  std::vector<Run> runs;          // every row's runs, row after row
  std::vector<uint32_t> rowRuns;  // row r's runs are [rowRuns[r], rowRuns[r + 1])
  // Every non-key pixel lies in columns [inkLeft, inkRight) and rows
  // [inkTop, inkBottom); all zero when there is none.
  int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
  // Runs a few pixels long on average: masking eight pixels at a time across
  // the ink box beats copying run by run.
  bool shortRuns = false;
};

// The image store: nullptr for a handle that is not a live image.
const Image* findImage(int handle);
void freeAllImages();

// Back to the default colour key, magenta, for the images loaded next.
void resetColourKey();

// The page's start: pictures loaded from now on get their handles and sizes
// at once, from the file's header, and their pixels later, from
// decodeLaterPictures or when first drawn. The pixels are those of loading
// them at once.
void setPicturesDecodedLater(bool later);
// Decodes pictures loaded for later, one after another, for about `seconds`;
// true while some whose files are in are left.
bool decodeLaterPictures(double seconds);
// Whether pictures loaded for later wait whose files are in.
bool laterPicturesIn();

}  // namespace kit::detail
