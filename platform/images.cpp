// The image store: loads whole pictures and strips cut into frames, hands out
// handles, frees them. Handles only ever grow, so a freed or stale handle
// never names a later image; 0 and -1 are never handles.
#include "platform/images.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/kit.h"
#include "platform/kit_core.h"
#include "platform/png_io.h"

namespace kit::detail {
namespace {

constexpr uint16_t kMagenta565 = 0xF81F;

std::unordered_map<int, Image> images;
int lastHandle = 0;
// Pixels of this colour in a picture are left out of every keyed draw; each
// image keeps the key it was loaded with.
uint16_t colourKey = kMagenta565;

// Splits an image's rows into runs of non-key pixels and finds its ink box.
void findRuns(Image& image) {
  image.runs.clear();
  image.rowRuns.assign(1, 0);
  int left = image.width, top = image.height, right = 0, bottom = 0;
  for (int y = 0; y < image.height; ++y) {
    const uint16_t* row = &image.pixels[size_t(y) * image.width];
    for (int x = 0; x < image.width;) {
      if (row[x] == image.key) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < image.width && row[x] != image.key) ++x;
      image.runs.push_back(Run{start, x - start});
      left = std::min(left, start), right = std::max(right, x);
      top = std::min(top, y), bottom = y + 1;
    }
    image.rowRuns.push_back(static_cast<uint32_t>(image.runs.size()));
  }
  image.runs.shrink_to_fit();
  if (image.runs.empty()) left = top = 0;
  image.inkLeft = left, image.inkTop = top, image.inkRight = right, image.inkBottom = bottom;
  size_t inked = 0;
  for (const Run& run : image.runs) inked += size_t(run.length);
  image.shortRuns = inked < 16 * image.runs.size();
}

int storeImage(Image image) {
  findRuns(image);
  lastHandle = lastHandle == INT32_MAX ? 1 : lastHandle + 1;
  images[lastHandle] = std::move(image);
  return lastHandle;
}

}  // namespace

const Image* findImage(int handle) {
  const auto found = images.find(handle);
  return found == images.end() ? nullptr : &found->second;
}

void freeAllImages() { images.clear(); }

void resetColourKey() { colourKey = kMagenta565; }

}  // namespace kit::detail

using kit::detail::Image;

int LoadImageFile(const char* path, int) {
  if (!kit::detail::isRunning() || !path) return -1;
  auto image = kit::detail::decodePng(path, kit::detail::colourKey);
  if (!image) return -1;
  return kit::detail::storeImage(std::move(*image));
}

int LoadImageStrip(const char* path, int count, int across, int down, int width, int height,
                   int32_t* handles, int) {
  if (!kit::detail::isRunning() || !path || !handles) return -1;
  if (count <= 0 || across <= 0 || down <= 0 || width <= 0 || height <= 0) return -1;
  const auto picture = kit::detail::decodePng(path, kit::detail::colourKey);
  if (!picture) return -1;

  const int64_t cut = std::min<int64_t>(count, int64_t{across} * down);
  // Every cell must lie inside the picture; checking first means a refused
  // strip leaves nothing behind and the list untouched.
  const int64_t rowsUsed = (cut + across - 1) / across;
  const int64_t columnsUsed = std::min<int64_t>(cut, across);
  if (columnsUsed * width > picture->width || rowsUsed * height > picture->height) return -1;

  for (int64_t i = 0; i < cut; ++i) {
    const int left = static_cast<int>(i % across) * width;
    const int top = static_cast<int>(i / across) * height;
    Image frame;
    frame.width = width;
    frame.height = height;
    frame.key = picture->key;
    frame.pixels.reserve(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
      const uint16_t* source = &picture->pixels[size_t(top + y) * picture->width + left];
      frame.pixels.insert(frame.pixels.end(), source, source + width);
    }
    handles[i] = kit::detail::storeImage(std::move(frame));
  }
  return 0;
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

int FreeImage(int handle, int) { return kit::detail::images.erase(handle) == 1 ? 0 : -1; }
