// Software drawing on the 640 x 240 RGB565 back buffer, identical in the game
// and the headless runner. Every shape is clipped in 64-bit arithmetic first,
// so huge coordinates cannot overflow. Nothing here allocates.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/kit.h"
#include "platform/kit_control.h"
#include "platform/kit_core.h"
#include "platform/kit_internal.h"

namespace kit::detail {
namespace {

constexpr uint16_t kMagenta565 = 0xF81F;

uint16_t pixels[kWidth * kHeight];
int mode = 0;
int opacity = 255;
uint16_t key = kMagenta565;

// Opaque when blending is off or at full opacity; nothing at all at zero.
bool opaque() { return mode == 0 || opacity >= 255; }
bool invisible() { return mode == 1 && opacity <= 0; }

uint16_t blend(uint16_t source, uint16_t target, int alpha) {
  const int inverse = 255 - alpha;
  const int r = ((source >> 11) * alpha + (target >> 11) * inverse + 127) / 255;
  const int g = (((source >> 5) & 63) * alpha + ((target >> 5) & 63) * inverse + 127) / 255;
  const int b = ((source & 31) * alpha + (target & 31) * inverse + 127) / 255;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

void put(uint16_t& target, uint16_t colour) {
  target = opaque() ? colour : blend(colour, target, opacity);
}

// Pixels x0..x1 (inclusive) of row y, clipped.
void span(int64_t y, int64_t x0, int64_t x1, uint16_t colour) {
  if (y < 0 || y >= kHeight) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, kWidth - 1);
  for (int64_t x = x0; x <= x1; ++x) put(pixels[y * kWidth + x], colour);
}

void plot(int64_t x, int64_t y, uint16_t colour) { span(y, x, x, colour); }

// Pixels [from, to) of a screen row, each read from source[from - origin]
// (or, mirrored, from the mirror image of that place in a row of `width`).
void copyRow(uint16_t* row, const uint16_t* source, int64_t origin, int64_t width, int64_t from,
             int64_t to, bool mirrored) {
  if (from >= to) return;
  const bool solid = opaque();
  if (!mirrored && solid) {
    std::copy(source + (from - origin), source + (to - origin), row + from);
    return;
  }
  for (int64_t column = from; column < to; ++column) {
    const int64_t u = column - origin;
    const uint16_t colour = source[mirrored ? width - 1 - u : u];
    row[column] = solid ? colour : blend(colour, row[column], opacity);
  }
}

// Draws image rows with the top-left corner at (x, y), clipped; mirrored
// reads each row right to left. A colour-keyed draw copies only the runs of
// non-key pixels found at load.
void drawUpright(int64_t x, int64_t y, const Image& image, bool transparent, bool mirrored) {
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + image.width, kWidth);
  const int64_t bottom = std::min<int64_t>(y + image.height, kHeight);
  if (left >= right || top >= bottom) return;

  const int64_t w = image.width;
  for (int64_t row = top; row < bottom; ++row) {
    const size_t v = size_t(row - y);
    const uint16_t* line = &image.pixels[v * w];
    uint16_t* target = &pixels[row * kWidth];
    if (!transparent) {
      copyRow(target, line, x, w, left, right, mirrored);
      continue;
    }
    for (uint32_t i = image.rowRuns[v]; i < image.rowRuns[v + 1]; ++i) {
      const Run& run = image.runs[i];
      // The run's columns on screen; mirrored, column u lands at x + w - 1 - u.
      const int64_t first = mirrored ? x + w - run.start - run.length : x + run.start;
      copyRow(target, line, x, w, std::max(first, left), std::min(first + run.length, right),
              mirrored);
    }
  }
}

// How DrawImageRotated turns a screen pixel back into the picture: the
// centre of screen pixel (px, py) samples the picture point (u, v), floored
// (nearest neighbour), so no holes appear at any angle. Along a row u and v
// grow by slopeU and slopeV per pixel.
struct Rotation {
  int x, y;
  double c, s, scale;
  int halfW, halfH;
  double slopeU = c / scale, slopeV = -s / scale;

  double u(int px, int py) const {
    const double dx = px + 0.5 - x, dy = py + 0.5 - y;
    return halfW + (c * dx + s * dy) / scale;
  }
  double v(int px, int py) const {
    const double dx = px + 0.5 - x, dy = py + 0.5 - y;
    return halfH + (c * dy - s * dx) / scale;
  }
};

// Narrows the columns [first, last] of a row to those where a coordinate that
// is `start` in column `left` and grows by `slope` per column stays within
// [low - 1/2, high + 1/2]: every column left out samples outside [low, high).
void keepInside(double start, double slope, int left, int low, int high, int& first, int& last) {
  const double below = low - 0.5 - start, above = high + 0.5 - start;
  if (slope == 0) {
    if (below > 0 || above < 0) first = last + 1;
    return;
  }
  double from = below / slope, to = above / slope;
  if (slope < 0) std::swap(from, to);
  const double lowest = first - left - 1.0, highest = last - left + 1.0;
  first = std::max(first, left + int(std::ceil(std::clamp(from, lowest, highest))));
  last = std::min(last, left + int(std::floor(std::clamp(to, lowest, highest))));
}

// Fixed point with 32 fractional bits steps u and v along a row with one
// addition per pixel. Stepping drifts from the formula by less than 2^-22 of
// a pixel over a row, so its floor can only differ from the formula's within
// kGuard of a whole number; those few pixels take the formula itself, which
// keeps every pixel exactly as the formula draws it.
constexpr double kFixedOne = 4294967296.0;
constexpr uint32_t kGuard = 1u << 14;
constexpr double kLargestSlope = 1 << 20;  // beyond, fixed point could overflow

int64_t toFixed(double value) { return static_cast<int64_t>(value * kFixedOne); }
bool nearWhole(int64_t fixed) { return static_cast<uint32_t>(fixed) + kGuard < 2 * kGuard; }

// One screen row of a rotated draw, over the columns [left, right).
void drawRotatedRow(const Rotation& r, int py, int left, int right, const Image& image,
                    bool transparent, bool mirrored) {
  // A colour-keyed draw only needs the columns that sample the ink box
  // (mirrored, u counts the picture's columns from its right edge).
  int lowU = 0, highU = image.width, lowV = 0, highV = image.height;
  if (transparent) {
    lowU = mirrored ? image.width - image.inkRight : image.inkLeft;
    highU = mirrored ? image.width - image.inkLeft : image.inkRight;
    lowV = image.inkTop, highV = image.inkBottom;
  }
  int first = left, last = right - 1;
  keepInside(r.u(left, py), r.slopeU, left, lowU, highU, first, last);
  keepInside(r.v(left, py), r.slopeV, left, lowV, highV, first, last);
  if (first > last) return;

  const bool stepped = std::abs(r.slopeU) < kLargestSlope && std::abs(r.slopeV) < kLargestSlope;
  int64_t fixedU = 0, fixedV = 0, stepU = 0, stepV = 0;
  if (stepped) {
    fixedU = toFixed(r.u(first, py)), fixedV = toFixed(r.v(first, py));
    stepU = toFixed(r.slopeU), stepV = toFixed(r.slopeV);
  }
  const uint64_t width = uint64_t(image.width), height = uint64_t(image.height);
  // Mirrored, column u of the picture is read from the other end.
  const uint16_t* picture = image.pixels.data() + (mirrored ? width - 1 : 0);
  const int64_t direction = mirrored ? -1 : 1;
  const int skipped = transparent ? image.key : -1;  // no colour equals -1
  const bool solid = opaque();
  uint16_t* row = &pixels[py * kWidth];
  for (int px = first; px <= last; ++px, fixedU += stepU, fixedV += stepV) {
    int64_t u = fixedU >> 32, v = fixedV >> 32;
    if (!stepped || nearWhole(fixedU) || nearWhole(fixedV)) {
      u = int64_t(std::floor(r.u(px, py)));
      v = int64_t(std::floor(r.v(px, py)));
    }
    if (uint64_t(u) >= width || uint64_t(v) >= height) continue;
    const uint16_t colour = picture[uint64_t(v) * width + uint64_t(direction * u)];
    if (colour == skipped) continue;
    row[px] = solid ? colour : blend(colour, row[px], opacity);
  }
}

// Half-width of the filled circle of radius r in row dy: the pixels whose
// centres lie within r + 1/2 of the centre, i.e. dx^2 + dy^2 <= r^2 + r.
// -1 when the row misses the circle.
int64_t halfWidth(int64_t r, int64_t dy) {
  if (dy < -r || dy > r) return -1;
  const int64_t room = r * r + r - dy * dy;
  int64_t w = static_cast<int64_t>(std::sqrt(static_cast<double>(room)));
  while (w * w > room) --w;
  while ((w + 1) * (w + 1) <= room) ++w;
  return w;
}

}  // namespace

uint16_t* backPixels() { return pixels; }
int blendMode() { return mode; }
int blendValue() { return opacity; }
uint16_t colourKey565() { return key; }

void resetDrawing() {
  mode = 0;
  opacity = 255;
  key = kMagenta565;
  std::fill(std::begin(pixels), std::end(pixels), 0);
}

}  // namespace kit::detail

namespace kit {
const uint16_t* BackBuffer() { return detail::backPixels(); }
}  // namespace kit

using kit::detail::Image;
using kit::detail::kHeight;
using kit::detail::kWidth;

int MakeColor(int r, int g, int b) {
  r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
  return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

int SetColorKey(int r, int g, int b) {
  kit::detail::key = static_cast<uint16_t>(MakeColor(r, g, b));
  return 0;
}

int SetBlendMode(int mode, int value) {
  if (mode != 0 && mode != 1) return -1;
  kit::detail::mode = mode;
  kit::detail::opacity = std::clamp(value, 0, 255);
  return 0;
}

int DrawRectangle(int x1, int y1, int x2, int y2, int colour, int filled) {
  if (x2 <= x1 || y2 <= y1 || kit::detail::invisible()) return 0;
  const uint16_t c = static_cast<uint16_t>(colour);
  const int64_t left = std::max(x1, 0), right = std::min(x2, kWidth);
  const int64_t top = std::max(y1, 0), bottom = std::min(y2, kHeight);
  if (left >= right || top >= bottom) return 0;
  if (filled) {
    if (kit::detail::opaque()) {
      for (int64_t y = top; y < bottom; ++y) {
        std::fill(&kit::detail::pixels[y * kWidth + left], &kit::detail::pixels[y * kWidth + right],
                  c);
      }
    } else {
      for (int64_t y = top; y < bottom; ++y) kit::detail::span(y, left, right - 1, c);
    }
    return 0;
  }
  // The outline: each pixel once, so a blended outline has even corners.
  const int64_t last = int64_t{y2} - 1;
  kit::detail::span(y1, x1, int64_t{x2} - 1, c);
  if (last != y1) kit::detail::span(last, x1, int64_t{x2} - 1, c);
  for (int64_t y = std::max<int64_t>(top, int64_t{y1} + 1); y < std::min<int64_t>(bottom, last);
       ++y) {
    kit::detail::plot(x1, y, c);
    if (int64_t{x2} - 1 != x1) kit::detail::plot(int64_t{x2} - 1, y, c);
  }
  return 0;
}

int DrawImage(int x, int y, int handle, int transparent) {
  const Image* image = kit::detail::findImage(handle);
  if (!image) return -1;
  if (!kit::detail::invisible()) kit::detail::drawUpright(x, y, *image, transparent != 0, false);
  return 0;
}

int DrawImageRotated(int x, int y, double scale, double angle, int handle, int transparent,
                     int mirrored) {
  const Image* image = kit::detail::findImage(handle);
  if (!image) return -1;
  if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(angle)) return -1;
  if (kit::detail::invisible()) return 0;
  const int halfW = image->width / 2, halfH = image->height / 2;
  if (angle == 0 && scale == 1) {
    kit::detail::drawUpright(int64_t{x} - halfW, int64_t{y} - halfH, *image, transparent != 0,
                             mirrored != 0);
    return 0;
  }

  // The picture's corners on screen bound the rows and columns to visit.
  const double c = std::cos(angle), s = std::sin(angle);
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (const double u : {double(-halfW), double(image->width - halfW)}) {
    for (const double v : {double(-halfH), double(image->height - halfH)}) {
      const double sx = x + (u * c - v * s) * scale, sy = y + (u * s + v * c) * scale;
      minX = std::min(minX, sx), maxX = std::max(maxX, sx);
      minY = std::min(minY, sy), maxY = std::max(maxY, sy);
    }
  }
  const int left = int(std::clamp(std::floor(minX), 0.0, double(kWidth)));
  const int right = int(std::clamp(std::ceil(maxX), 0.0, double(kWidth)));
  const int top = int(std::clamp(std::floor(minY), 0.0, double(kHeight)));
  const int bottom = int(std::clamp(std::ceil(maxY), 0.0, double(kHeight)));

  const kit::detail::Rotation rotation{x, y, c, s, scale, halfW, halfH};
  for (int py = top; py < bottom; ++py) {
    kit::detail::drawRotatedRow(rotation, py, left, right, *image, transparent != 0, mirrored != 0);
  }
  return 0;
}

int DrawCircleShape(int x, int y, int radius, int colour, int filled) {
  if (radius < 0 || kit::detail::invisible()) return 0;
  const uint16_t c = static_cast<uint16_t>(colour);
  const int64_t r = radius;
  const int64_t first = std::max<int64_t>(int64_t{y} - r, 0);
  const int64_t last = std::min<int64_t>(int64_t{y} + r, kHeight - 1);
  for (int64_t row = first; row <= last; ++row) {
    const int64_t dy = row - y;
    const int64_t w = kit::detail::halfWidth(r, dy);
    if (filled) {
      kit::detail::span(row, x - w, x + w, c);
      continue;
    }
    // The ring: the pixels of the disc with a neighbour outside it. Inside
    // are those within the rows above and below and short of this row's end.
    const int64_t inner =
        std::min({kit::detail::halfWidth(r, dy - 1), kit::detail::halfWidth(r, dy + 1), w - 1});
    if (inner < 0) {
      kit::detail::span(row, x - w, x + w, c);
    } else {
      kit::detail::span(row, x - w, x - inner - 1, c);
      kit::detail::span(row, x + inner + 1, x + w, c);
    }
  }
  return 0;
}

int DrawSegment(int x1, int y1, int x2, int y2, int colour, int thickness) {
  if (kit::detail::invisible()) return 0;
  const uint16_t c = static_cast<uint16_t>(colour);
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  const bool steep = std::llabs(dy) > std::llabs(dx);
  // Walk the major axis; only the steps on screen along it are visited, and
  // each step's minor coordinate is Bresenham's, rounded half away from the
  // start.
  const int64_t major0 = steep ? y1 : x1, minor0 = steep ? x1 : y1;
  const int64_t majorDelta = steep ? dy : dx, minorDelta = steep ? dx : dy;
  const int64_t majorStep = majorDelta < 0 ? -1 : 1, minorStep = minorDelta < 0 ? -1 : 1;
  const int64_t n = std::llabs(majorDelta), m = std::llabs(minorDelta);
  const int64_t majorLimit = steep ? kHeight : kWidth;
  const int64_t minorLimit = steep ? kWidth : kHeight;
  // Steps t with 0 <= major0 + t * majorStep < majorLimit.
  int64_t tFirst = majorStep > 0 ? -major0 : major0 - (majorLimit - 1);
  int64_t tLast = majorStep > 0 ? majorLimit - 1 - major0 : major0;
  tFirst = std::max<int64_t>(tFirst, 0);
  tLast = std::min<int64_t>(tLast, n);
  const int64_t width = std::max(thickness, 1);
  const int64_t below = (width - 1) / 2, above = width / 2;
  for (int64_t t = tFirst; t <= tLast; ++t) {
    const int64_t offset =
        n == 0 ? 0 : static_cast<int64_t>((__int128{2} * t * m + n) / (__int128{2} * n));
    const int64_t major = major0 + t * majorStep;
    const int64_t minor = minor0 + offset * minorStep;
    const int64_t from = std::max<int64_t>(minor - below, 0);
    const int64_t to = std::min<int64_t>(minor + above, minorLimit - 1);
    for (int64_t k = from; k <= to; ++k) {
      if (steep) {
        kit::detail::plot(k, major, c);
      } else {
        kit::detail::plot(major, k, c);
      }
    }
  }
  return 0;
}
