// Software drawing on the 640 x 240 RGB565 back buffer, identical in the game
// and the headless runner. Every shape is clipped in 64-bit arithmetic first,
// so huge coordinates cannot overflow. Nothing here allocates. The
// state-only kit draws nothing: no value of the battle is read back from here.
#include "platform/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/images.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "platform/kit_core.h"

namespace kit::detail {
namespace {

uint16_t pixels[kWidth * kHeight];
int mode = kBlendOpaque;
int opacity = 255;

// Opaque when blending is off or at full opacity; nothing at all at zero.
bool opaque() { return mode == kBlendOpaque || opacity >= 255; }
bool invisible() { return mode == kBlendAlpha && opacity <= 0; }

uint16_t blend(uint16_t source, uint16_t target, int alpha) {
  const int inverse = 255 - alpha;
  const int r = ((source >> 11) * alpha + (target >> 11) * inverse + 127) / 255;
  const int g = (((source >> 5) & 63) * alpha + ((target >> 5) & 63) * inverse + 127) / 255;
  const int b = ((source & 31) * alpha + (target & 31) * inverse + 127) / 255;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Sets `count` pixels to one colour, eight to a store: a plain loop over
// 16-bit pixels stays one store per pixel, and the sky alone is 153,600.
using EightPixels = uint16_t __attribute__((vector_size(16)));

void fill(uint16_t* target, int64_t count, uint16_t colour) {
  const EightPixels eight = {colour, colour, colour, colour, colour, colour, colour, colour};
  int64_t i = 0;
  for (; i + 32 <= count; i += 32) {
    for (int k = 0; k < 32; k += 8) std::memcpy(target + i + k, &eight, sizeof eight);
  }
  for (; i + 8 <= count; i += 8) std::memcpy(target + i, &eight, sizeof eight);
  for (; i < count; ++i) target[i] = colour;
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
// Most runs of the sprites are a few pixels long: a plain loop beats a
// library call there, and loses on the long runs of the big pictures.
inline void copyRow(uint16_t* row, const uint16_t* source, int64_t origin, int64_t width,
                    int64_t from, int64_t to, bool mirrored, bool solid) {
  if (!mirrored && solid) {
    if (to - from >= 32) {
      std::copy(source + (from - origin), source + (to - origin), row + from);
      return;
    }
    for (int64_t column = from; column < to; ++column) row[column] = source[column - origin];
    return;
  }
  for (int64_t column = from; column < to; ++column) {
    const int64_t u = column - origin;
    const uint16_t colour = source[mirrored ? width - 1 - u : u];
    row[column] = solid ? colour : blend(colour, row[column], opacity);
  }
}

// The eight pixels at target with those at source that are not the key
// copied over them.
EightPixels keyedEight(const uint16_t* target, const uint16_t* source, const EightPixels& keys) {
  EightPixels from, to;
  std::memcpy(&from, source, sizeof from);
  std::memcpy(&to, target, sizeof to);
  const auto keep = reinterpret_cast<EightPixels>(from == keys);
  return (to & keep) | (from & ~keep);
}

void storeEight(uint16_t* target, const EightPixels& eight) {
  std::memcpy(target, &eight, sizeof eight);
}

// Copies the non-key pixels of image rows [top, bottom) (screen rows), the
// image's left edge at screen column x, within screen columns [left, right),
// eight at a time across the ink box. Spans under eight are widened where the
// row allows. The last eight of a span may overlap the ones before: they are
// read before those are written, since reading pixels just written in
// another eight's store stalls the processor, and they land last, with the
// same values where they overlap.
void copyKeyedRows(const Image& image, int64_t x, int64_t y, int64_t top, int64_t bottom,
                   int64_t left, int64_t right) {
  int64_t from = std::max(left, x + image.inkLeft);
  int64_t to = std::min(right, x + image.inkRight);
  if (from < to && to - from < 8 && right - left >= 8) {
    to = std::min(right, from + 8);
    from = to - 8;
  }
  const int64_t count = to - from;
  if (count <= 0) return;
  const uint16_t key = image.key;
  const EightPixels keys = {key, key, key, key, key, key, key, key};
  for (int64_t row = top; row < bottom; ++row) {
    const uint16_t* source = &image.pixels[size_t(row - y) * image.width + size_t(from - x)];
    uint16_t* target = &pixels[row * kWidth + from];
    if (count < 8) {
      for (int64_t i = 0; i < count; ++i) {
        if (source[i] != key) target[i] = source[i];
      }
      continue;
    }
    const EightPixels last = keyedEight(target + count - 8, source + count - 8, keys);
    for (int64_t i = 0; i + 8 < count; i += 8) {
      storeEight(target + i, keyedEight(target + i, source + i, keys));
    }
    storeEight(target + count - 8, last);
  }
}

// Draws image rows with the top-left corner at (x, y), clipped; mirrored
// reads each row right to left. A colour-keyed draw copies only the runs of
// non-key pixels found at load.
void drawUpright(int64_t x, int64_t y, const Image& image, bool transparent, bool mirrored) {
  // A colour-keyed draw has nothing to copy in the rows outside its ink box.
  const int64_t firstRow = transparent ? image.inkTop : 0;
  const int64_t endRow = transparent ? image.inkBottom : image.height;
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y + firstRow, 0);
  const int64_t right = std::min<int64_t>(x + image.width, kWidth);
  const int64_t bottom = std::min<int64_t>(y + endRow, kHeight);
  if (left >= right || top >= bottom) return;

  const int64_t w = image.width;
  const bool solid = opaque();
  if (transparent && image.shortRuns && solid && !mirrored) {
    copyKeyedRows(image, x, y, top, bottom, left, right);
    return;
  }
  for (int64_t row = top; row < bottom; ++row) {
    const size_t v = size_t(row - y);
    const uint16_t* line = &image.pixels[v * w];
    uint16_t* target = &pixels[row * kWidth];
    if (!transparent) {
      copyRow(target, line, x, w, left, right, mirrored, solid);
      continue;
    }
    for (uint32_t i = image.rowRuns[v]; i < image.rowRuns[v + 1]; ++i) {
      const Run& run = image.runs[i];
      // The run's columns on screen; mirrored, column u lands at x + w - 1 - u.
      const int64_t first = mirrored ? x + w - run.start - run.length : x + run.start;
      copyRow(target, line, x, w, std::max(first, left), std::min(first + run.length, right),
              mirrored, solid);
    }
  }
}

// How DrawImageRotated turns a screen pixel back into the picture: the
// centre of screen pixel (px, py) samples the picture point (u, v), floored
// (nearest neighbour), so no holes appear at any angle.
struct Rotation {
  int x, y;
  double c, s, scale;
  int halfW, halfH;

  double u(int px, int py) const {
    const double dx = px + 0.5 - x, dy = py + 0.5 - y;
    return halfW + (c * dx + s * dy) / scale;
  }
  double v(int px, int py) const {
    const double dx = px + 0.5 - x, dy = py + 0.5 - y;
    return halfH + (c * dy - s * dx) / scale;
  }
};

// The part of a picture that a draw can show, in the coordinates it samples:
// all of it, or for a colour-keyed draw its ink box (mirrored, u counts the
// picture's columns from its right edge).
struct Sampled {
  int lowU, highU, lowV, highV;
};

Sampled sampledPart(const Image& image, bool transparent, bool mirrored) {
  if (!transparent) return {0, image.width, 0, image.height};
  if (mirrored) {
    return {image.width - image.inkRight, image.width - image.inkLeft, image.inkTop,
            image.inkBottom};
  }
  return {image.inkLeft, image.inkRight, image.inkTop, image.inkBottom};
}

int floorOf(double value) {  // for values well inside the int range
  const int whole = static_cast<int>(value);
  return whole - (value < whole);
}
int ceilOf(double value) {
  const int whole = static_cast<int>(value);
  return whole + (value > whole);
}

// Fixed point with 32 fractional bits walks u and v over the screen with one
// addition per pixel (and per row). Over a whole screen the walk drifts from
// the formula by less than 2^-22 of a pixel, so its floor can only differ
// from the formula's within kGuard of a whole number; those few pixels take
// the formula itself, which keeps every pixel exactly as the formula draws it.
constexpr double kFixedOne = 4294967296.0;
constexpr uint32_t kGuard = 1u << 14;
constexpr double kLargestStep = 1 << 20;  // beyond, fixed point could overflow
constexpr double kMargin = 1.0 / 1024;

int64_t toFixed(double value) { return static_cast<int64_t>(value * kFixedOne); }
double fromFixed(int64_t fixed) { return static_cast<double>(fixed) / kFixedOne; }
// Whether either walked coordinate lies within kGuard of a whole number.
bool nearWhole(int64_t fixedU, int64_t fixedV) {
  const uint32_t u = static_cast<uint32_t>(fixedU) + kGuard;
  const uint32_t v = static_cast<uint32_t>(fixedV) + kGuard;
  return std::min(u, v) < 2 * kGuard;
}

// One picture coordinate along the walk: its value at the first column of
// the current row, its step per column and per row, and the range [low, high)
// that the draw samples. `from` and `to` bound, in columns, where the current
// row keeps within kMargin of that range; they move by `shift` from row to
// row.
struct Axis {
  int64_t value, step, rowStep;
  int low, high;
  double inverse;  // columns per unit of the coordinate; 0 when it stays put
  double from = 0, to = 0, shift = 0;

  Axis(int64_t start, double perColumn, double perRow, int lowest, int highest)
      : value(start),
        step(toFixed(perColumn)),
        rowStep(toFixed(perRow)),
        low(lowest),
        high(highest),
        inverse(step == 0 ? 0 : kFixedOne / double(step)) {
    if (inverse == 0) return;
    from = (low - kMargin - fromFixed(value)) * inverse;
    to = (high + kMargin - fromFixed(value)) * inverse;
    if (inverse < 0) std::swap(from, to);
    shift = -fromFixed(rowStep) * inverse;
  }

  // Narrows the columns [first, last] of the row (counted from its first
  // column) to those where the coordinate stays within kMargin of [low,
  // high]: the walk is far closer than that to the formula, so every column
  // left out samples outside [low, high).
  void keepInside(int& first, int& last) const {
    if (inverse == 0) {
      const double start = fromFixed(value);
      if (low - kMargin > start || high + kMargin < start) first = last + 1;
      return;
    }
    first = std::max(first, ceilOf(std::clamp(from, first - 1.0, last + 1.0)));
    last = std::min(last, floorOf(std::clamp(to, first - 1.0, last + 1.0)));
  }

  void nextRow() {
    value += rowStep;
    from += shift;
    to += shift;
  }
};

// The formula's own sample for the pixel, where the walk is too close to a
// whole number to trust. Kept out of line: it is rare, and the loop keeps
// its registers.
[[gnu::noinline]] void sampleByFormula(const Rotation& r, int px, int py, int64_t& u, int64_t& v) {
  u = int64_t(std::floor(r.u(px, py)));
  v = int64_t(std::floor(r.v(px, py)));
}

// Where a row's samples come from, and what the rare fallback to the formula
// needs to know: kept together so the sampling loop holds few values.
struct RowSource {
  const uint16_t* picture;  // mirrored: the first row's last pixel
  int64_t width, height;
  int skipped;  // the key of a colour-keyed draw, else -1, which no colour equals
  const Rotation* rotation;
  int left, py;
};

// The columns [first, last] of a screen row, the walk at (fixedU, fixedV) in
// the first of them; `row` and the columns count from the draw's left column.
// Mirrored, column u is read from the row's other end, with a signed offset:
// an unsigned one would wrap the pointer around.
template <bool kSolid, bool kMirrored>
void sampleRow(uint16_t* row, int first, int last, int64_t fixedU, int64_t fixedV, int64_t stepU,
               int64_t stepV, const RowSource& source) {
  const uint16_t* picture = source.picture;
  const uint64_t width = uint64_t(source.width), height = uint64_t(source.height);
  const int skipped = source.skipped;
  for (int i = first; i <= last; ++i, fixedU += stepU, fixedV += stepV) {
    int64_t u = fixedU >> 32, v = fixedV >> 32;
    if (nearWhole(fixedU, fixedV)) {
      sampleByFormula(*source.rotation, source.left + i, source.py, u, v);
    }
    if ((uint64_t(u) >= width) | (uint64_t(v) >= height)) continue;
    const uint16_t colour = picture[v * int64_t(width) + (kMirrored ? -u : u)];
    if (colour == skipped) continue;
    row[i] = kSolid ? colour : blend(colour, row[i], opacity);
  }
}

// The screen rows [top, bottom) and columns [left, right) of a rotated draw.
template <bool kSolid, bool kMirrored>
void drawRotated(const Rotation& r, const Sampled& part, int left, int right, int top, int bottom,
                 const Image& image, bool transparent) {
  Axis u(toFixed(r.u(left, top)), r.c / r.scale, r.s / r.scale, part.lowU, part.highU);
  Axis v(toFixed(r.v(left, top)), -r.s / r.scale, r.c / r.scale, part.lowV, part.highV);
  RowSource source{image.pixels.data() + (kMirrored ? image.width - 1 : 0),
                   image.width,
                   image.height,
                   transparent ? image.key : -1,
                   &r,
                   left,
                   top};
  for (; source.py < bottom; ++source.py, u.nextRow(), v.nextRow()) {
    int first = 0, last = right - left - 1;
    u.keepInside(first, last);
    v.keepInside(first, last);
    sampleRow<kSolid, kMirrored>(&pixels[source.py * kWidth + left], first, last,
                                 u.value + first * u.step, v.value + first * v.step, u.step, v.step,
                                 source);
  }
}

// The same by the formula at every pixel, for scales too small to walk.
void drawRotatedByFormula(const Rotation& r, int left, int right, int top, int bottom,
                          const Image& image, bool transparent, bool mirrored) {
  for (int py = top; py < bottom; ++py) {
    for (int px = left; px < right; ++px) {
      const double u = std::floor(r.u(px, py)), v = std::floor(r.v(px, py));
      if (u < 0 || v < 0 || u >= image.width || v >= image.height) continue;
      const int column = mirrored ? image.width - 1 - int(u) : int(u);
      const uint16_t colour = image.pixels[size_t(v) * image.width + column];
      if (transparent && colour == image.key) continue;
      put(pixels[py * kWidth + px], colour);
    }
  }
}

// Where the picture rectangle [u0, u1] x [v0, v1], relative to the picture
// point drawn at the rotation's (x, y), lands on screen.
struct Bounds {
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
};

Bounds screenBounds(const Rotation& r, double u0, double u1, double v0, double v1) {
  Bounds b;
  for (const double u : {u0, u1}) {
    for (const double v : {v0, v1}) {
      const double sx = r.x + (u * r.c - v * r.s) * r.scale;
      const double sy = r.y + (u * r.s + v * r.c) * r.scale;
      b.minX = std::min(b.minX, sx), b.maxX = std::max(b.maxX, sx);
      b.minY = std::min(b.minY, sy), b.maxY = std::max(b.maxY, sy);
    }
  }
  return b;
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

void resetDrawing() {
  mode = kBlendOpaque;
  opacity = 255;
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

int SetBlendMode(int mode, int value) {
  if (mode != kBlendOpaque && mode != kBlendAlpha) return -1;
  kit::detail::mode = mode;
  kit::detail::opacity = std::clamp(value, 0, 255);
  return 0;
}

int DrawRectangle(int x1, int y1, int x2, int y2, int colour, int filled) {
  if (kit::detail::isStateOnly()) return 0;
  if (x2 <= x1 || y2 <= y1 || kit::detail::invisible()) return 0;
  const uint16_t c = static_cast<uint16_t>(colour);
  const int64_t left = std::max(x1, 0), right = std::min(x2, kWidth);
  const int64_t top = std::max(y1, 0), bottom = std::min(y2, kHeight);
  if (left >= right || top >= bottom) return 0;
  if (filled) {
    if (kit::detail::opaque()) {
      if (left == 0 && right == kWidth) {  // whole rows lie end to end
        kit::detail::fill(&kit::detail::pixels[top * kWidth], (bottom - top) * kWidth, c);
      }
      for (int64_t y = top; y < bottom && right - left < kWidth; ++y) {
        kit::detail::fill(&kit::detail::pixels[y * kWidth + left], right - left, c);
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
  if (kit::detail::isStateOnly()) return 0;
  const Image* image = kit::detail::findImage(handle);
  if (!image) return -1;
  if (!kit::detail::invisible()) kit::detail::drawUpright(x, y, *image, transparent != 0, false);
  return 0;
}

int DrawImageRotated(int x, int y, double scale, double angle, int handle, int transparent,
                     int mirrored) {
  if (kit::detail::isStateOnly()) return 0;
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
  const kit::detail::Rotation rotation{x, y, std::cos(angle), std::sin(angle), scale, halfW, halfH};
  const kit::detail::Bounds all = kit::detail::screenBounds(rotation, -halfW, image->width - halfW,
                                                            -halfH, image->height - halfH);
  const int left = int(std::clamp(std::floor(all.minX), 0.0, double(kWidth)));
  const int right = int(std::clamp(std::ceil(all.maxX), 0.0, double(kWidth)));
  int top = int(std::clamp(std::floor(all.minY), 0.0, double(kHeight)));
  int bottom = int(std::clamp(std::ceil(all.maxY), 0.0, double(kHeight)));
  // Rows more than a pixel clear of the sampled part's corners sample
  // nothing of it.
  const kit::detail::Sampled part =
      kit::detail::sampledPart(*image, transparent != 0, mirrored != 0);
  const kit::detail::Bounds near = kit::detail::screenBounds(
      rotation, part.lowU - halfW, part.highU - halfW, part.lowV - halfH, part.highV - halfH);
  top = std::max(top, int(std::clamp(std::floor(near.minY) - 1, 0.0, double(kHeight))));
  bottom = std::min(bottom, int(std::clamp(std::ceil(near.maxY) + 1, 0.0, double(kHeight))));

  if (left >= right || top >= bottom) return 0;
  if (std::max(std::abs(rotation.c), std::abs(rotation.s)) / scale < kit::detail::kLargestStep) {
    using kit::detail::drawRotated;
    const bool solid = kit::detail::opaque();
    const auto draw = solid ? (mirrored ? drawRotated<true, true> : drawRotated<true, false>)
                            : (mirrored ? drawRotated<false, true> : drawRotated<false, false>);
    draw(rotation, part, left, right, top, bottom, *image, transparent != 0);
  } else {
    kit::detail::drawRotatedByFormula(rotation, left, right, top, bottom, *image, transparent != 0,
                                      mirrored != 0);
  }
  return 0;
}

int DrawCircleShape(int x, int y, int radius, int colour, int filled) {
  if (kit::detail::isStateOnly()) return 0;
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
  if (kit::detail::isStateOnly()) return 0;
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
  // The game's segments are short: 64 bits hold 2tm + n, and the division is
  // a machine instruction rather than a library call.
  const bool short64 = n < (int64_t{1} << 30) && m < (int64_t{1} << 30);
  for (int64_t t = tFirst; t <= tLast; ++t) {
    const int64_t offset =
        n == 0    ? 0
        : short64 ? (2 * t * m + n) / (2 * n)
                  : static_cast<int64_t>((__int128{2} * t * m + n) / (__int128{2} * n));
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
