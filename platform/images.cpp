// The image store: loads whole pictures and strips cut into frames, hands out
// handles, frees them. Handles only ever grow, so a freed or stale handle
// never names a later image; 0 and -1 are never handles.
#include "platform/images.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/asset_loading.h"
#include "platform/kit.h"
#include "platform/kit_core.h"
#include "platform/png_io.h"

namespace kit::detail {
namespace {

constexpr uint16_t kMagenta565 = 0xF81F;

// Map nodes stay put when the table grows, so a pointer to a stored image survives later loads and
// ends only when that image is erased.
std::unordered_map<int, Image> images;
int lastHandle = 0;
// Pixels of this colour in a picture are left out of every keyed draw; each
// image keeps the key it was loaded with.
uint16_t colourKey = kMagenta565;

// Splits an image's rows into runs of non-key pixels and finds its ink box.
void findRuns(Image& image) {
  image.runs.clear();
  // The leading 0 gives rowRuns height + 1 entries, so the last row has an end like the others.
  image.rowRuns.assign(1, 0);
  // The box starts inside out, so the first run found sets every edge.
  int left = image.width, top = image.height, right = 0, bottom = 0;
  for (int y = 0; y < image.height; ++y) {
    const uint16_t* row = &image.pixels[size_t(y) * image.width];
    for (int x = 0; x < image.width;) {
      if (row[x] == image.key) {
        ++x;
        continue;
      }
      // With key K, the row K K a b K c gives the runs {2, 2} and {5, 1}. After the inner loop x
      // is one past the run, which is why it serves as the exclusive right edge.
      const int start = x;
      while (x < image.width && row[x] != image.key) ++x;
      image.runs.push_back(Run{start, x - start});
      left = std::min(left, start), right = std::max(right, x);
      top = std::min(top, y), bottom = y + 1;
    }
    // Pushed for rows without runs too; such a row has equal start and end.
    image.rowRuns.push_back(static_cast<uint32_t>(image.runs.size()));
  }
  image.runs.shrink_to_fit();
  // Right and bottom are still 0 when nothing was found, so only these two need resetting.
  if (image.runs.empty()) left = top = 0;
  image.inkLeft = left, image.inkTop = top, image.inkRight = right, image.inkBottom = bottom;
  size_t inked = 0;
  for (const Run& run : image.runs) inked += size_t(run.length);
  // True when runs average under 16 pixels, tested without dividing: 10 runs with 100 pixels give
  // 100 < 160. An image without runs gives 0 < 0, false.
  image.shortRuns = inked < 16 * image.runs.size();
}

int newHandle() {
  // Counting restarts at 1 after the largest int, which keeps 0 and negative numbers out.
  lastHandle = lastHandle == INT32_MAX ? 1 : lastHandle + 1;
  return lastHandle;
}

}  // namespace

// Rows are rounded up: 10 cells, 4 across, need 3 rows. A strip shorter than one row needs only
// its own columns, so 3 cells with 8 across need 3 widths. The 64-bit products cannot overflow;
// across must not be 0.
bool cellsFit(const Cells& cells, int pictureWidth, int pictureHeight) {
  const int64_t rowsUsed = (int64_t{cells.count} + cells.across - 1) / cells.across;
  const int64_t columnsUsed = std::min<int64_t>(cells.count, cells.across);
  return columnsUsed * cells.width <= pictureWidth && rowsUsed * cells.height <= pictureHeight;
}

// The caller must have checked cellsFit(), as nothing here tests bounds. With 4 across and 32 x 48
// cells, index 5 is column 1, row 1, so it starts at (32, 48). The frame takes the picture's key,
// not the current one.
Image cutCell(const Image& picture, int index, const Cells& cells) {
  const int left = (index % cells.across) * cells.width;
  const int top = (index / cells.across) * cells.height;
  Image frame;
  frame.width = cells.width;
  frame.height = cells.height;
  frame.key = picture.key;
  frame.pixels.reserve(size_t(cells.width) * cells.height);
  for (int y = 0; y < cells.height; ++y) {
    const uint16_t* source = &picture.pixels[size_t(top + y) * picture.width + left];
    frame.pixels.insert(frame.pixels.end(), source, source + cells.width);
  }
  return frame;
}

int storeImage(Image image) {
  // findRuns() reads width x height pixels, so a frame that has only its size must skip it.
  if (!image.pixels.empty()) findRuns(image);
  const int handle = newHandle();
  images[handle] = std::move(image);
  return handle;
}

// The image is swapped in place, so the handle stays valid. A handle freed meanwhile is not
// brought back to life.
bool replaceImage(int handle, Image image) {
  const auto stored = images.find(handle);
  if (stored == images.end()) return false;
  findRuns(image);
  stored->second = std::move(image);
  return true;
}

bool isStored(int handle) { return images.count(handle) == 1; }

void dropImage(int handle) { images.erase(handle); }

uint16_t currentColourKey() { return colourKey; }

void storeFramesWithoutPixels(const Cells& cells, int32_t* handles) {
  for (int i = 0; i < cells.count; ++i) {
    Image frame;
    frame.width = cells.width;
    frame.height = cells.height;
    frame.key = colourKey;
    handles[i] = storeImage(std::move(frame));
  }
}

int loadFrameSizes(const std::string& path, Cells& cells, int32_t* handles) {
  const auto size = readPngSize(path);
  if (!size) return -1;
  // Written back through the reference, so the caller learns the whole picture's size too.
  if (cells.width == 0) cells = Cells{1, 1, size->first, size->second};
  // As loading at once checks: a refused strip leaves nothing behind.
  if (!cellsFit(cells, size->first, size->second)) return -1;
  storeFramesWithoutPixels(cells, handles);
  return 0;
}

int loadFramesAtOnce(const std::string& path, const Cells& cells, int32_t* handles) {
  std::optional<Image> picture = decodePng(path, colourKey);
  if (!picture) return -1;
  if (cells.width == 0) {
    handles[0] = storeImage(std::move(*picture));
    return 0;
  }
  // Every cell must lie inside the picture; checking first means a refused
  // strip leaves nothing behind and the list untouched.
  if (!cellsFit(cells, picture->width, picture->height)) return -1;
  for (int i = 0; i < cells.count; ++i) handles[i] = storeImage(cutCell(*picture, i, cells));
  return 0;
}

// The pointer leads into the store: it must not be used after the image is freed, and
// replaceImage() changes what it shows.
const Image* findImage(int handle) {
  if (!framePixelsIn(handle)) return nullptr;
  const auto found = images.find(handle);
  return found == images.end() ? nullptr : &found->second;
}

// The handle counter is left alone, so handles from before do not match images loaded next.
void freeAllImages() { images.clear(); }

void resetColourKey() { colourKey = kMagenta565; }

}  // namespace kit::detail

using kit::detail::Image;

int LoadImageFile(const char* path, int) {
  if (!kit::detail::isRunning() || !path) return -1;
  int32_t handle = -1;
  return kit::detail::loadFrames(path, kit::detail::Cells{}, &handle) == 0 ? handle : -1;
}

int LoadImageStrip(const char* path, int count, int across, int down, int width, int height,
                   int32_t* handles, int) {
  if (!kit::detail::isRunning() || !path || !handles) return -1;
  if (count <= 0 || across <= 0 || down <= 0 || width <= 0 || height <= 0) return -1;
  // Cells beyond the grid are dropped: 10 asked of a 4 x 2 grid gives 8, and handles[8] and
  // handles[9] are not part of the request.
  const int cut = int(std::min<int64_t>(count, int64_t{across} * down));
  return kit::detail::loadFrames(path, kit::detail::Cells{cut, across, width, height}, handles);
}

int GetImageSize(int handle, int* width, int* height) {
  const Image* image = kit::detail::findImage(handle);
  if (!image) return -1;
  if (width) *width = image->width;
  if (height) *height = image->height;
  return 0;
}

int SetColorKey(int r, int g, int b) {
  kit::detail::colourKey = static_cast<uint16_t>(MakeColor(r, g, b));
  return 0;
}

// Works on the store directly, so a frame still waiting for its pixels can be freed as well.
// Freeing the same handle twice gives -1 the second time.
int FreeImage(int handle, int) { return kit::detail::images.erase(handle) == 1 ? 0 : -1; }
