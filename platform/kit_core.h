// What the kit core's own files share: the image store, the PNG codec, the
// window and the drawing state's reset. Only platform/ includes this.
#pragma once

#include <cstdint>
#include <optional>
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

// Fills the runs and the ink box of an image from its pixels and key.
void findRuns(Image& image);

// Decodes a PNG file; alpha below 128 becomes the key. Empty when the file is
// missing, not a regular file, corrupt, truncated or absurdly large.
std::optional<Image> decodePng(const std::string& path, uint16_t key);
// Writes width x height RGB565 pixels as an 8-bit RGB PNG.
bool encodePng(const std::string& path, const uint16_t* pixels, int width, int height);

// The image store: nullptr for a handle that is not a live image.
const Image* findImage(int handle);
void freeAllImages();

// Back to opaque drawing, the default key and a black back buffer.
void resetDrawing();

// The window of the real game (never used headless).
bool openWindow(const std::string& title, bool windowed);
void closeWindow();
void setWindowTitle(const std::string& title);
void presentWindow();  // shows the back buffer, paced to the display
bool pumpWindow();     // handles events, blocks while inactive; false once closed
void readWindowKeys(uint8_t keys[256]);
bool waitWindowAnyKey();  // false when the window closed meanwhile
// A seed the window was given (the browser page's, for tests); else the
// game seeds from the clock.
std::optional<uint32_t> windowSeed();

}  // namespace kit::detail
