// Rotated drawing steps through the picture in fixed point; it must still
// give exactly the pixels of the sampling rule: the centre of each screen
// pixel within the picture's bounds on screen, turned back into the picture
// and floored. Checked against that rule, pixel by pixel, over a table of
// angles, scales, places, mirroring, the colour key and blending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_control.h"
#include "tests/kit_png_fixture.h"
#include "tests/test_support.h"

namespace {

constexpr int kW = 13, kH = 9;
constexpr uint16_t kKey = 0xF81F;
constexpr uint16_t kBackground = 0x1234;

// A picture of distinct colours with a magenta (key) hole and border.
struct Picture {
  std::vector<uint8_t> rgb;
  std::vector<uint16_t> screen;  // the same in the screen's format
};

Picture makePicture() {
  Picture p;
  for (int v = 0; v < kH; ++v) {
    for (int u = 0; u < kW; ++u) {
      const bool hole = u == 0 || (u > 4 && u < 8 && v > 2 && v < 6);
      const uint8_t r = hole ? 255 : uint8_t(20 * u), g = hole ? 0 : uint8_t(28 * v),
                    b = hole ? 255 : uint8_t(100 + u + v);
      p.rgb.insert(p.rgb.end(), {r, g, b});
      p.screen.push_back(uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
    }
  }
  return p;
}

uint16_t blend(uint16_t source, uint16_t target, int alpha) {
  const auto mix = [alpha](int s, int t) { return (s * alpha + t * (255 - alpha) + 127) / 255; };
  return uint16_t((mix(source >> 11, target >> 11) << 11) |
                  (mix((source >> 5) & 63, (target >> 5) & 63) << 5) |
                  mix(source & 31, target & 31));
}

struct Draw {
  int x, y;
  double scale, angle;
  bool transparent, mirrored;
  int opacity;  // 255: opaque
};

// The sampling rule, pixel by pixel, on a screen of the background colour.
std::vector<uint16_t> byTheRule(const Picture& picture, const Draw& d) {
  std::vector<uint16_t> screen(640 * 240, kBackground);
  const int halfW = kW / 2, halfH = kH / 2;
  const double c = std::cos(d.angle), s = std::sin(d.angle);
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (const double u : {double(-halfW), double(kW - halfW)}) {
    for (const double v : {double(-halfH), double(kH - halfH)}) {
      const double sx = d.x + (u * c - v * s) * d.scale, sy = d.y + (u * s + v * c) * d.scale;
      minX = std::min(minX, sx), maxX = std::max(maxX, sx);
      minY = std::min(minY, sy), maxY = std::max(maxY, sy);
    }
  }
  const int left = int(std::clamp(std::floor(minX), 0.0, 640.0));
  const int right = int(std::clamp(std::ceil(maxX), 0.0, 640.0));
  const int top = int(std::clamp(std::floor(minY), 0.0, 240.0));
  const int bottom = int(std::clamp(std::ceil(maxY), 0.0, 240.0));
  for (int py = top; py < bottom; ++py) {
    for (int px = left; px < right; ++px) {
      const double dx = px + 0.5 - d.x, dy = py + 0.5 - d.y;
      const double u = std::floor(halfW + (c * dx + s * dy) / d.scale);
      const double v = std::floor(halfH + (c * dy - s * dx) / d.scale);
      if (u < 0 || v < 0 || u >= kW || v >= kH) continue;
      const int column = d.mirrored ? kW - 1 - int(u) : int(u);
      const uint16_t colour = picture.screen[size_t(v) * kW + column];
      if (d.transparent && colour == kKey) continue;
      uint16_t& target = screen[size_t(py) * 640 + px];
      target = d.opacity >= 255 ? colour : blend(colour, target, d.opacity);
    }
  }
  return screen;
}

TEST(KitRotation, EveryPixelFollowsTheSamplingRule) {
  HeadlessKit kit;
  png_fixture::TempDir dir;
  const Picture picture = makePicture();
  const std::string path = dir.path + "/picture.png";
  png_fixture::writeFile(path, png_fixture::rgbPng(kW, kH, picture.rgb));
  const int image = LoadImageFile(path.c_str(), 0);
  ASSERT_NE(image, -1);

  // Quarter turns at scales that put sample points on whole numbers test the
  // places where stepping must fall back on the formula.
  const double angles[] = {0.3,  M_PI / 2,         M_PI,       -M_PI / 2, 3 * M_PI / 4, 1e-9,
                           -2.5, 2 * M_PI - 1e-12, 0.5317 * 7, 100.0};
  const double scales[] = {1.0, 0.5, 2.0, 0.25, 1.5, 3.7, 1e-7};
  const int places[][2] = {{320, 120}, {3, 5}, {637, 236}, {-6, 120}, {320, 244}};
  int drawn = 0;
  for (const double angle : angles) {
    for (const double scale : scales) {
      for (const auto& place : places) {
        const Draw d{place[0],
                     place[1],
                     scale,
                     angle,
                     drawn % 2 == 0,
                     drawn % 3 == 0,
                     drawn % 5 == 0 ? 128 : 255};
        ++drawn;
        SetBlendMode(0, 0);
        DrawRectangle(0, 0, 640, 240, kBackground, 1);
        SetBlendMode(d.opacity < 255 ? 1 : 0, d.opacity);
        DrawImageRotated(d.x, d.y, d.scale, d.angle, image, d.transparent, d.mirrored);
        SetBlendMode(0, 0);
        const std::vector<uint16_t> expected = byTheRule(picture, d);
        const uint16_t* actual = kit::BackBuffer();
        const auto first = std::mismatch(expected.begin(), expected.end(), actual);
        ASSERT_TRUE(first.first == expected.end())
            << "angle " << angle << " scale " << scale << " at " << d.x << "," << d.y << " keyed "
            << d.transparent << " mirrored " << d.mirrored << " opacity " << d.opacity
            << ": first difference at pixel " << (first.first - expected.begin());
      }
    }
  }
}

}  // namespace
