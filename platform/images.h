// The image store and the colour key that loading reads. Only platform/
// includes this.
#pragma once

#include <cstdint>
#include <string>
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

// The image store: nullptr for a handle that is not a live image, or one whose
// pixels have not come (asset_loading.h).
const Image* findImage(int handle);
void freeAllImages();

// Back to the default colour key, magenta, for the images loaded next.
void resetColourKey();

// How a picture is cut into frames: `count` cells of width x height,
// `across` to a row, frame i the cell i counted along the rows. A width of 0
// is the whole picture as one frame.
struct Cells {
  int count = 1;
  int across = 1;
  int width = 0;
  int height = 0;
};

// What the loading backends (asset_loading.h) take of the store. Whether
// the cells lie inside a picture of that size:
bool cellsFit(const Cells& cells, int pictureWidth, int pictureHeight);
// Cell `index` of a picture, as an image of its own.
Image cutCell(const Image& picture, int index, const Cells& cells);
// A new handle for the image, its runs found; a frame whose pixels come
// later has none yet.
int storeImage(Image image);
// Gives a stored handle its image, runs found; false when it is not stored
// (freed meanwhile).
bool replaceImage(int handle, Image image);
bool isStored(int handle);
void dropImage(int handle);
// The colour key that a picture loaded now takes.
uint16_t currentColourKey();
// Stores frames of the cells' size with no pixels yet.
void storeFramesWithoutPixels(const Cells& cells, int32_t* handles);
// Stores the frames with their sizes alone, from the file's header: 0, or -1
// where loading at once would refuse the header or the cells. A whole
// picture's cells become its size.
int loadFrameSizes(const std::string& path, Cells& cells, int32_t* handles);
// Decodes the picture and stores its frames, handles[i] for cell i: 0, or -1
// when the file is bad or a cell does not fit (then nothing is stored).
int loadFramesAtOnce(const std::string& path, const Cells& cells, int32_t* handles);

}  // namespace kit::detail
