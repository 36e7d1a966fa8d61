// The image store: loads whole pictures and strips cut into frames, hands out
// handles, frees them. Handles only ever grow, so a freed or stale handle
// never names a later image; 0 and -1 are never handles.
#include "platform/images.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/files.h"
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

// A picture whose frames have their handles and sizes but no pixels yet (the
// page's start): decoded between frames, or at once when a frame of it is
// first drawn. Frame i is cell i of the strip, counted along the rows. A
// strip whose file the page brings later is checked against its cells once
// the file is in, and draws nothing until then.
struct LaterPicture {
  std::string path;
  uint16_t key = 0;
  int across = 1, width = 0, height = 0;
  std::vector<int> handles;
  bool fileAwaited = false;
  PngDecodingPtr decoding;       // once begun
  bool decoded = false;          // its rows are all in
  std::optional<Image> picture;  // then: empty for a picture that failed
  size_t cut = 0;                // frames given their pixels so far
};
bool decodeLater = false;
std::map<int, LaterPicture> laterPictures;  // by when they were loaded
std::unordered_map<int, int> laterHandles;  // a frame's handle -> its picture
int lastLaterPicture = 0;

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

int newHandle() {
  lastHandle = lastHandle == INT32_MAX ? 1 : lastHandle + 1;
  return lastHandle;
}

int storeImage(Image image) {
  findRuns(image);
  const int handle = newHandle();
  images[handle] = std::move(image);
  return handle;
}

// Cell `index` of a strip of width x height cells, `across` to a row.
Image cutCell(const Image& picture, int64_t index, int across, int width, int height) {
  const int left = static_cast<int>(index % across) * width;
  const int top = static_cast<int>(index / across) * height;
  Image frame;
  frame.width = width;
  frame.height = height;
  frame.key = picture.key;
  frame.pixels.reserve(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint16_t* source = &picture.pixels[size_t(top + y) * picture.width + left];
    frame.pixels.insert(frame.pixels.end(), source, source + width);
  }
  return frame;
}

// A strip's file the page brings later may not be in yet.
bool fileIsIn(const LaterPicture& later) {
  return !later.fileAwaited || isRegularFile(assetPath(later.path));
}

// Whether `count` cells of width x height, `across` to a row, lie inside a
// picture of pictureWidth x pictureHeight.
bool cellsFit(int64_t count, int across, int width, int height, int pictureWidth,
              int pictureHeight) {
  const int64_t rowsUsed = (count + across - 1) / across;
  const int64_t columnsUsed = std::min<int64_t>(count, across);
  return columnsUsed * width <= pictureWidth && rowsUsed * height <= pictureHeight;
}

// Takes a picture loaded for later as far as about `seconds` allow: its rows,
// then its frames one at a time. True once every frame has its pixels and the
// picture is gone from the list. A picture that turns out corrupt past its
// header takes its frames' handles with it, so they draw nothing, as a failed
// load's would.
bool advanceLaterPicture(std::map<int, LaterPicture>::iterator at, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  const auto left = [&] {
    return seconds -
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  LaterPicture& later = at->second;
  const auto wanted = [](int handle) { return laterHandles.count(handle) == 1; };
  if (!later.decoded && std::none_of(later.handles.begin(), later.handles.end(), wanted)) {
    laterPictures.erase(at);  // every frame freed already
    return true;
  }
  if (!later.decoded) {
    if (!later.decoding) later.decoding = startPngDecoding(later.path, later.key);
    if (later.decoding && !continuePngDecoding(*later.decoding, left())) return false;
    if (later.decoding) later.picture = finishPngDecoding(*later.decoding);
    later.decoding.reset();
    later.decoded = true;
    if (later.picture && !cellsFit(int64_t(later.handles.size()), later.across, later.width,
                                   later.height, later.picture->width, later.picture->height)) {
      later.picture.reset();
    }
  }
  // A frame at least each time, however short the time.
  while (later.cut < later.handles.size()) {
    const size_t i = later.cut++;
    if (laterHandles.erase(later.handles[i]) == 0) continue;  // freed
    const auto image = images.find(later.handles[i]);
    if (image == images.end()) continue;
    if (later.picture) {
      Image frame = cutCell(*later.picture, int64_t(i), later.across, later.width, later.height);
      findRuns(frame);
      image->second = std::move(frame);
    } else {
      images.erase(image);
    }
    if (later.cut < later.handles.size() && left() <= 0) return false;
  }
  laterPictures.erase(at);
  return true;
}

// Gives out handles for `count` frames of width x height with no pixels yet.
void loadLater(const std::string& path, int count, int across, int width, int height,
               int32_t* handles, bool fileAwaited) {
  LaterPicture& later = laterPictures[++lastLaterPicture];
  later.path = path;
  later.fileAwaited = fileAwaited;
  later.key = colourKey;
  later.across = across, later.width = width, later.height = height;
  for (int i = 0; i < count; ++i) {
    Image frame;
    frame.width = width;
    frame.height = height;
    frame.key = colourKey;
    const int handle = newHandle();
    images[handle] = std::move(frame);
    laterHandles[handle] = lastLaterPicture;
    later.handles.push_back(handle);
    handles[i] = handle;
  }
}

}  // namespace

const Image* findImage(int handle) {
  const auto later = laterHandles.find(handle);
  if (later != laterHandles.end()) {
    const auto picture = laterPictures.find(later->second);
    if (!fileIsIn(picture->second)) return nullptr;
    advanceLaterPicture(picture, std::numeric_limits<double>::infinity());
  }
  const auto found = images.find(handle);
  return found == images.end() ? nullptr : &found->second;
}

void freeAllImages() {
  images.clear();
  laterPictures.clear();
  laterHandles.clear();
}

void resetColourKey() { colourKey = kMagenta565; }

void setPicturesDecodedLater(bool later) { decodeLater = later; }

bool decodeLaterPictures(double seconds) {
  const auto start = std::chrono::steady_clock::now();
  const auto left = [&] {
    return seconds -
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto next = laterPictures.begin(); next != laterPictures.end() && left() > 0;) {
    const auto at = next++;
    if (!fileIsIn(at->second)) continue;
    if (!advanceLaterPicture(at, left())) return true;
  }
  return laterPicturesIn();
}

bool laterPicturesIn() {
  return std::any_of(laterPictures.begin(), laterPictures.end(),
                     [](const auto& later) { return fileIsIn(later.second); });
}

}  // namespace kit::detail

using kit::detail::Image;

int LoadImageFile(const char* path, int) {
  if (!kit::detail::isRunning() || !path) return -1;
  if (kit::detail::decodeLater) {
    const auto size = kit::detail::readPngSize(path);
    if (!size) return -1;
    int32_t handle = -1;
    kit::detail::loadLater(path, 1, 1, size->first, size->second, &handle, false);
    return handle;
  }
  auto image = kit::detail::decodePng(path, kit::detail::colourKey);
  if (!image) return -1;
  return kit::detail::storeImage(std::move(*image));
}

int LoadImageStrip(const char* path, int count, int across, int down, int width, int height,
                   int32_t* handles, int) {
  if (!kit::detail::isRunning() || !path || !handles) return -1;
  if (count <= 0 || across <= 0 || down <= 0 || width <= 0 || height <= 0) return -1;
  const int64_t cut = std::min<int64_t>(count, int64_t{across} * down);
  if (kit::detail::decodeLater && !kit::detail::isRegularFile(kit::detail::assetPath(path)) &&
      kit::detail::pageBringsLater(path)) {
    kit::detail::loadLater(path, int(cut), across, width, height, handles, true);
    return 0;
  }
  std::optional<Image> picture;
  int pictureWidth = 0, pictureHeight = 0;
  if (kit::detail::decodeLater) {
    const auto size = kit::detail::readPngSize(path);
    if (!size) return -1;
    std::tie(pictureWidth, pictureHeight) = *size;
  } else {
    picture = kit::detail::decodePng(path, kit::detail::colourKey);
    if (!picture) return -1;
    pictureWidth = picture->width, pictureHeight = picture->height;
  }

  // Every cell must lie inside the picture; checking first means a refused
  // strip leaves nothing behind and the list untouched.
  if (!kit::detail::cellsFit(cut, across, width, height, pictureWidth, pictureHeight)) return -1;

  if (!picture) {
    kit::detail::loadLater(path, int(cut), across, width, height, handles, false);
    return 0;
  }
  for (int64_t i = 0; i < cut; ++i) {
    handles[i] = kit::detail::storeImage(kit::detail::cutCell(*picture, i, across, width, height));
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

int FreeImage(int handle, int) {
  kit::detail::laterHandles.erase(handle);
  return kit::detail::images.erase(handle) == 1 ? 0 : -1;
}
